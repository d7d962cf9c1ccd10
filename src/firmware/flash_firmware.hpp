// The firmware upload: `flash_firmware` borrows the connected module's port from the link, lets the user
// choose an Intel HEX file, reboots the module into its boot loader and sends the file record by record,
// with a "flash://progress" event per acknowledged record. `cancel_flash` asks a running upload to stop.
// Never reopens the link: after every upload the user connects again.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/result.hpp"
#include "firmware/flash_cancel.hpp"
#include "firmware/flash_error.hpp"
#include "serial/serial_state.hpp"
#include "shell/app_handle.hpp"

namespace relvo::firmware {

// true: the file was uploaded; false: the user closed the dialog without a file (nothing changed).
boost::asio::awaitable<Result<bool, FlashError>> flash_firmware(std::shared_ptr<shell::AppHandle> app,
                                                                std::shared_ptr<serial::SerialState> state,
                                                                std::shared_ptr<FlashCancel> cancel);

// The upload proper, from clearing the cancel flag to the final reboot line. The port is opened here with
// the upload's own settings (9600 8N1, no flow control, exclusive), never stored in the link's state, and
// closed on every path before the answer.
boost::asio::awaitable<Result<void, FlashError>> upload_hex_file(std::string port_name, std::string path,
                                                                 std::shared_ptr<shell::AppHandle> app,
                                                                 std::shared_ptr<FlashCancel> cancel);

// Stores true into the flag; a running upload sees it at its next check. Never fails.
void cancel_flash(FlashCancel& cancel);

}  // namespace relvo::firmware

// The dispatcher's arms of the firmware update: the upload and its cancel. Each takes its shared states from
// the invocation (the page sends no keys) and turns the body's outcome into an Answer.
#pragma once

#include "app/command_arms.hpp"

namespace relvo::app::arms {

// Answers null at once, also while an upload runs on a worker thread.
Answer cancel_flash(const shell::Invocation& invocation);

// Waits for the file dialog (holding its runtime worker), then for the whole upload.
boost::asio::awaitable<Answer> flash_firmware(const shell::Invocation& invocation);

}  // namespace relvo::app::arms

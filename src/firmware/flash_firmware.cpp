#include "firmware/flash_firmware.hpp"

#include <chrono>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "firmware/boot_loader_protocol.hpp"
#include "firmware/flash_progress.hpp"
#include "firmware/hex_file.hpp"
#include "firmware/hex_lines.hpp"
#include "firmware/upload_port.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "serial/link.hpp"
#include "serial/port_stream.hpp"
#include "shell/async_file_dialog.hpp"

namespace relvo::firmware {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The least time from closing the link to opening the port for the upload; the upload also waits for the
// link's reader to let go of the port, however long that takes.
constexpr auto LINK_RELEASE_PAUSE = 500ms;
// Lets the freshly opened port settle before the reboot line goes out.
constexpr auto PORT_SETTLE_PAUSE = 500ms;
// The module needs a moment after "X" before its boot loader listens.
constexpr auto REBOOT_PAUSE = 200ms;
// One pass of the search for the boot loader: a probe, up to PROBE_ANSWER_WAIT for the ready byte, and
// PROBE_PAUSE when it did not come, so a silent boot loader is probed about every 200 ms.
constexpr auto PROBE_ANSWER_WAIT = 100ms;
constexpr auto PROBE_PAUSE = 100ms;
// How long the boot loader may take to answer one record (it may be erasing or writing flash).
constexpr auto RECORD_ANSWER_DEADLINE = 5s;
// Lets the boot loader finish with the last record before the reboot line starts the new firmware.
constexpr auto FINAL_PAUSE = 200ms;

FlashError write_failed(IoError error) {
    return {FlashError::WriteFailed{std::move(error)}};
}

bool cancel_requested(const FlashCancel& cancel) {
    return cancel.cancelled.load();
}

// Probes the freshly rebooted module until its boot loader answers with the ready byte, or the user cancels.
asio::awaitable<Result<void, FlashError>> async_wait_for_boot_loader(UploadPort& port, const FlashCancel& cancel) {
    bool ready = false;
    for (;;) {
        if (cancel_requested(cancel)) {
            co_return err(FlashError{FlashError::FlashCancelled{}});
        }
        if (ready) {
            co_return Result<void, FlashError>{};
        }
        const std::string probe(1, static_cast<char>(PROBE_BYTE));
        if (auto written = co_await port.async_write_all(probe); !written) {
            co_return err(write_failed(std::move(written).error()));
        }
        const ByteRead answer = co_await port.async_read_byte(Clock::now() + PROBE_ANSWER_WAIT);
        if (answer.outcome == ByteRead::Outcome::Byte && answer.byte == READY_BYTE) {
            ready = true;
            continue;
        }
        // Another byte (discarded), no answer, or a failed read (its error is dropped): try again.
        co_await runtime::sleep_for(PROBE_PAUSE);
    }
}

// Sends every line as a record and waits for its acknowledgement.
asio::awaitable<Result<void, FlashError>> async_send_records(UploadPort& port, const std::string& text,
                                                             shell::AppHandle& app, const FlashCancel& cancel) {
    const auto lines = split_hex_lines(text);
    if (lines.empty()) {
        co_return err(FlashError{FlashError::FlashEmptyFile{}});
    }
    const std::size_t total = lines.size();
    for (std::size_t index = 0; index < total; ++index) {
        const std::size_t line_number = index + 1;
        if (cancel_requested(cancel)) {
            co_return err(FlashError{FlashError::FlashCancelled{}});
        }
        if (const auto problem = check_hex_line(lines[index])) {
            if (*problem == HexLineProblem::Empty) {
                co_return err(FlashError{FlashError::FlashEmptyLine{line_number}});
            }
            co_return err(FlashError{FlashError::FlashMissingColon{line_number}});
        }
        const std::string record = build_record(lines[index]);
        if (auto written = co_await port.async_write_all(record); !written) {
            co_return err(write_failed(std::move(written).error()));
        }
        const ByteRead answer = co_await port.async_read_byte(Clock::now() + RECORD_ANSWER_DEADLINE);
        switch (answer.outcome) {
        case ByteRead::Outcome::DeadlinePassed: co_return err(FlashError{FlashError::FlashTimeout{line_number}});
        case ByteRead::Outcome::Failed: co_return err(FlashError{FlashError::ReadFailed{answer.error}});
        case ByteRead::Outcome::Byte: break;
        }
        if (!is_acknowledgement(answer.byte)) {
            co_return err(FlashError{FlashError::FlashBadResponse{line_number, answer.byte}});
        }
        app.emit(FLASH_PROGRESS_EVENT, flash_progress_to_json({line_number, total}));
    }
    co_return Result<void, FlashError>{};
}

// The upload from the reboot into the boot loader to the closing reboot line, on the port's strand.
asio::awaitable<Result<void, FlashError>> async_upload_steps(UploadPort& port, std::string path, shell::AppHandle& app,
                                                             const FlashCancel& cancel) {
    co_await runtime::sleep_for(PORT_SETTLE_PAUSE);
    if (auto written = co_await port.async_write_all(REBOOT_LINE); !written) {
        co_return err(write_failed(std::move(written).error()));
    }
    co_await runtime::sleep_for(REBOOT_PAUSE);
    if (auto ready = co_await async_wait_for_boot_loader(port, cancel); !ready) {
        co_return ready;
    }
    // The file is read only now, once the boot loader has answered.
    auto text = co_await async_read_utf8_file(app.runtime().blocking_pool(), std::move(path));
    if (!text) {
        co_return err(FlashError{FlashError::ReadFileFailed{std::move(text).error()}});
    }
    if (auto sent = co_await async_send_records(port, text.value(), app, cancel); !sent) {
        co_return sent;  // no reboot line after a failure: the module stays in its boot loader
    }
    co_await runtime::sleep_for(FINAL_PAUSE);
    if (auto written = co_await port.async_write_all(REBOOT_LINE); !written) {
        co_return err(write_failed(std::move(written).error()));
    }
    co_return Result<void, FlashError>{};
}

// Runs the steps and closes the port before the answer, whatever the steps gave.
asio::awaitable<Result<void, FlashError>> async_upload_on_strand(serial::PortHalf opened, std::string path,
                                                                 std::shared_ptr<shell::AppHandle> app,
                                                                 std::shared_ptr<FlashCancel> cancel) {
    UploadPort port(std::move(opened));
    auto result = co_await async_upload_steps(port, std::move(path), *app, *cancel);
    port.close();
    co_return result;
}

}  // namespace

void cancel_flash(FlashCancel& cancel) {
    cancel.cancelled.store(true);
}

asio::awaitable<Result<void, FlashError>> upload_hex_file(std::string port_name, std::string path,
                                                          std::shared_ptr<shell::AppHandle> app,
                                                          std::shared_ptr<FlashCancel> cancel) {
    // From here on a cancel counts; one given earlier (while the dialog was open) has no effect.
    cancel->cancelled.store(false);

    // The port and every task that uses it stay on one strand.
    const asio::any_io_executor strand = asio::make_strand(app->runtime().executor());
    auto opened = serial::open_port_stream(port_name, serial::FlowControl::None, strand);
    if (!opened) {
        co_return err(FlashError{FlashError::CouldNotOpen{std::move(port_name), std::move(opened).error().detail}});
    }
    // Named before the co_await: g++ 12 mishandles temporaries inside a co_await expression.
    auto upload = async_upload_on_strand(std::move(opened).value(), std::move(path), app, cancel);
    auto result = co_await asio::co_spawn(strand, std::move(upload), asio::use_awaitable);
    co_return result;
}

asio::awaitable<Result<bool, FlashError>> flash_firmware(std::shared_ptr<shell::AppHandle> app,
                                                         std::shared_ptr<serial::SerialState> state,
                                                         std::shared_ptr<FlashCancel> cancel) {
    auto port_name = co_await serial::connected_port_name(state);
    if (!port_name) {
        co_return err(FlashError{FlashError::NotConnected{}});
    }
    // Awaited: no worker is held while the dialog is open, so the link keeps working.
    shell::FileDialogRequest request{shell::DialogKind::Open, {"Intel HEX", {"hex"}}, std::nullopt};
    auto chosen = co_await shell::async_show_file_dialog(*app, std::move(request));
    if (!chosen) {
        co_return false;
    }
    // Whether the link was still open does not matter: a not_connected here is dropped.
    (void)co_await serial::close_connection(state);
    // The pause runs from the close while the link's reader ends: on a busy machine the reader may still
    // hold the port when the pause is over, and the upload would find its own port busy.
    const auto pause_end = Clock::now() + LINK_RELEASE_PAUSE;
    co_await serial::async_wait_until_links_ended(state);
    co_await runtime::sleep_for(pause_end - Clock::now());

    auto uploaded = co_await upload_hex_file(std::move(*port_name), std::move(*chosen), app, cancel);
    if (!uploaded) {
        co_return err(std::move(uploaded).error());
    }
    co_return true;
}

}  // namespace relvo::firmware

/*
 * Adapts the firmware upload and its cancel to the dispatcher's Answer. Each arm looks up its
 * shared states in the invocation's registry and rejects with a "not registered" text when one is
 * absent; otherwise it calls the firmware body. Both arms look up FlashCancel in the same
 * registry.
 */
#include "app/firmware_arms.hpp"

#include <memory>

#include "firmware/flash_cancel.hpp"
#include "firmware/flash_error.hpp"
#include "firmware/flash_firmware.hpp"
#include "serial/serial_state.hpp"

namespace relvo::app::arms {

namespace {

// Null when the invocation carries no registry or the registry holds no FlashCancel; each caller
// turns null into a rejection.
std::shared_ptr<firmware::FlashCancel> flash_cancel(const shell::Invocation& invocation) {
    return invocation.states ? invocation.states->get<firmware::FlashCancel>() : nullptr;
}

}  // namespace

Answer cancel_flash(const shell::Invocation& invocation) {
    const auto cancel = flash_cancel(invocation);
    if (!cancel) {
        return reject_text(state_not_registered_text("FlashCancel", invocation.command));
    }
    firmware::cancel_flash(*cancel);
    return resolve_null();
}

// Answer: true (uploaded) or false (the dialog was closed without a file).
boost::asio::awaitable<Answer> flash_firmware(const shell::Invocation& invocation) {
    // SerialState is checked before FlashCancel, so a call missing both is rejected naming
    // SerialState.
    auto state = invocation.states ? invocation.states->get<serial::SerialState>() : nullptr;
    if (!state) {
        co_return reject_text(state_not_registered_text("SerialState", invocation.command));
    }
    auto cancel = flash_cancel(invocation);
    if (!cancel) {
        co_return reject_text(state_not_registered_text("FlashCancel", invocation.command));
    }
    auto uploaded = co_await firmware::flash_firmware(invocation.app, std::move(state), std::move(cancel));
    if (!uploaded) {
        co_return reject_error(std::move(uploaded).error());
    }
    // The body's bool becomes the literal JSON text "true" or "false", not a quoted string.
    co_return resolve_json(uploaded.value() ? "true" : "false");
}

}  // namespace relvo::app::arms

/*
 * push queues an event under the mutex and posts at most one drain until that drain runs.
 * drain_posted_ stays set until drain swaps out the queue, so events pushed in between join that
 * batch.
 */
#include "shell/event_pump.hpp"

#include "shell/main_thread.hpp"

namespace relvo::shell {

void EventPump::push(std::string_view event, std::string payload_json) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        queued_.push_back({std::string(event), std::move(payload_json)});
        // Only the push that finds no drain pending posts one.
        post = !drain_posted_;
        drain_posted_ = true;
    }
    if (post) {
        post_to_main_thread([self = shared_from_this()] { self->drain(); });
    }
}

void EventPump::drain() {
    std::vector<PageEvent> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queued_);
        drain_posted_ = false;
    }
    // The batch is already taken, so events found with no view attached are lost.
    if (view_ == nullptr || batch.empty()) {
        return;
    }
    const std::string script = event_delivery_script(batch);
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace relvo::shell

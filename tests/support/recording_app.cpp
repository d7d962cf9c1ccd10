/*
 * Implements the test application handle. Each emit is appended under one mutex, wakes waiters,
 * and then runs the test's hook outside the lock. Each file dialog takes the next scripted entry:
 * it is answered at once, or its answer object is parked until the test answers it. The
 * application-data folder is a stored result that the setters replace. All state shares `mutex_`;
 * one condition variable serves event waits and another serves held-dialog waits.
 */
#include "support/recording_app.hpp"

#include <algorithm>

namespace relvo::test_support {

RecordingApp::RecordingApp(std::size_t worker_count) : runtime_(std::make_unique<runtime::Runtime>(worker_count)) {}

RecordingApp::~RecordingApp() {
    // A dialog still held answers nothing, while the runtime that its task resumes on is still there.
    std::deque<shell::FileDialogAnswer> still_open;
    {
        const std::lock_guard lock(mutex_);
        // Held answers are moved out under the lock and destroyed after it is released, so
        // anything their destruction sets off can take `mutex_` without deadlocking.
        still_open.swap(held_dialogs_);
    }
    still_open.clear();
    runtime_.reset();  // join the workers while everything they may touch still exists
}

// The event and a copy of the hook are taken under the lock, and the hook runs after the lock is
// released. A hook that blocks, as EmitHold's does, therefore stalls only its own emitter. A hook
// replaced meanwhile still finishes this call.
void RecordingApp::emit(std::string_view event, std::string payload_json) {
    RecordedEvent recorded{std::string(event), std::move(payload_json)};
    std::function<void(const RecordedEvent&)> hook;
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(recorded);
        hook = hook_;
    }
    // Waiters are woken before the hook runs, so a test waiting on this event sees it even while
    // the hook holds the emitter up.
    events_changed_.notify_all();
    if (hook) {
        hook(recorded);
    }
}

// Every request is recorded, scripted or not. With an empty script `chosen` stays empty, so the
// dialog is answered with nothing.
void RecordingApp::show_file_dialog(shell::FileDialogRequest request, shell::FileDialogAnswer answer) {
    std::optional<std::string> chosen;
    {
        const std::lock_guard lock(mutex_);
        dialog_requests_.push_back(std::move(request));
        if (!dialog_script_.empty()) {
            ScriptedDialog scripted = std::move(dialog_script_.front());
            dialog_script_.pop_front();
            if (scripted.held_open) {
                held_dialogs_.push_back(std::move(answer));
                held_dialogs_changed_.notify_all();
                // A held dialog returns before `give`; its answer object waits in `held_dialogs_`
                // for `answer_held_dialog` or the destructor.
                return;
            }
            chosen = std::move(scripted.answer);
        }
    }
    // The answer is given outside the lock, so whatever it resumes may call back into this app.
    answer.give(std::move(chosen));
}

Result<std::filesystem::path, std::string> RecordingApp::app_data_dir() const {
    const std::lock_guard lock(mutex_);
    return app_data_dir_;
}

std::vector<RecordedEvent> RecordingApp::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

std::vector<RecordedEvent> RecordingApp::events_named(std::string_view name) const {
    const std::lock_guard lock(mutex_);
    std::vector<RecordedEvent> found;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
                 [&](const RecordedEvent& e) { return e.name == name; });
    return found;
}

std::vector<std::string> RecordingApp::payloads_of(std::string_view name) const {
    std::vector<std::string> payloads;
    // Moves payloads out of the copy that `events_named` returned; `events_` itself is untouched.
    for (auto& event : events_named(name)) {
        payloads.push_back(std::move(event.payload));
    }
    return payloads;
}

std::optional<RecordedEvent> RecordingApp::wait_for_event(std::string_view name, std::chrono::milliseconds timeout,
                                                          std::optional<std::string> payload) const {
    std::unique_lock lock(mutex_);
    std::optional<RecordedEvent> found;
    // Each wake-up rescans every recorded event, so an event recorded before the call also counts.
    // The first match in recorded order is returned, and a timeout leaves `found` empty.
    events_changed_.wait_for(lock, timeout, [&] {
        for (const auto& event : events_) {
            if (event.name == name && (!payload || event.payload == *payload)) {
                found = event;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool RecordingApp::wait_for_count(std::string_view name, std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return events_changed_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(),
                                                      [&](const RecordedEvent& e) { return e.name == name; })) >= count;
    });
}

void RecordingApp::clear_events() {
    const std::lock_guard lock(mutex_);
    // No waiter is woken; clearing only changes what later waits and counts can see.
    events_.clear();
}

void RecordingApp::set_emit_hook(std::function<void(const RecordedEvent&)> hook) {
    const std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void RecordingApp::push_dialog_answer(std::optional<std::string> answer) {
    const std::lock_guard lock(mutex_);
    dialog_script_.push_back({false, std::move(answer)});
}

void RecordingApp::hold_next_dialog() {
    const std::lock_guard lock(mutex_);
    dialog_script_.push_back({true, std::nullopt});
}

bool RecordingApp::wait_for_held_dialogs(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return held_dialogs_changed_.wait_for(lock, timeout, [&] { return held_dialogs_.size() >= count; });
}

std::size_t RecordingApp::held_dialog_count() const {
    const std::lock_guard lock(mutex_);
    return held_dialogs_.size();
}

bool RecordingApp::answer_held_dialog(std::optional<std::string> answer) {
    // Taken from the front, so the dialog held open longest is answered first.
    shell::FileDialogAnswer held;
    {
        const std::lock_guard lock(mutex_);
        if (held_dialogs_.empty()) {
            return false;
        }
        held = std::move(held_dialogs_.front());
        held_dialogs_.pop_front();
    }
    // Given outside the lock, for the same reason as in `show_file_dialog`.
    held.give(std::move(answer));
    return true;
}

std::vector<shell::FileDialogRequest> RecordingApp::dialog_requests() const {
    const std::lock_guard lock(mutex_);
    return dialog_requests_;
}

void RecordingApp::set_app_data_dir(std::filesystem::path directory) {
    const std::lock_guard lock(mutex_);
    app_data_dir_ = std::move(directory);
}

void RecordingApp::set_app_data_failure(std::string text) {
    const std::lock_guard lock(mutex_);
    // From now on `app_data_dir` returns this error text instead of a folder.
    app_data_dir_ = err(std::move(text));
}

}  // namespace relvo::test_support

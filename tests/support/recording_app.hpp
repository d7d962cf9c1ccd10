// An application handle for tests: records every emitted event in order (with helpers that wait for one),
// answers file dialogs from a script (at once, or later when the test says, as a person still choosing would),
// reports a chosen application-data folder and owns a runtime. It shows no window and delivers nothing anywhere.
//
// Tasks take the handle as a shared pointer; handle() gives one that does not own the app, so the test
// decides when the app (and with it the runtime and every pending task) goes away.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.hpp"
#include "shell/app_handle.hpp"

namespace relvo::test_support {

struct RecordedEvent {
    std::string name;
    std::string payload;  // compact JSON text
    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

class RecordingApp : public shell::AppHandle {
public:
    explicit RecordingApp(std::size_t worker_count = 4);
    ~RecordingApp() override;

    std::shared_ptr<shell::AppHandle> handle() { return {std::shared_ptr<void>(), this}; }

    // --- AppHandle ----------------------------------------------------------------------------------------
    void emit(std::string_view event, std::string payload_json) override;
    void show_file_dialog(shell::FileDialogRequest request, shell::FileDialogAnswer answer) override;
    Result<std::filesystem::path, std::string> app_data_dir() const override;
    runtime::Runtime& runtime() override { return *runtime_; }

    // --- Events -------------------------------------------------------------------------------------------
    std::vector<RecordedEvent> events() const;
    std::vector<RecordedEvent> events_named(std::string_view name) const;
    // Payloads of the events with this name, in order.
    std::vector<std::string> payloads_of(std::string_view name) const;
    // Waits until an event with this name (and, if given, this payload) has been recorded; gives the first.
    std::optional<RecordedEvent> wait_for_event(std::string_view name, std::chrono::milliseconds timeout,
                                                std::optional<std::string> payload = std::nullopt) const;
    // Waits until at least count events with this name have been recorded.
    bool wait_for_count(std::string_view name, std::size_t count, std::chrono::milliseconds timeout) const;
    void clear_events();
    // Runs on the emitting thread after the event is recorded; may block to hold the emitter up.
    void set_emit_hook(std::function<void(const RecordedEvent&)> hook);

    // --- Dialogs and folders ------------------------------------------------------------------------------
    // Queues the answer of the next dialog (a path, or nothing for a cancelled dialog), given as it opens.
    // An unscripted dialog answers nothing.
    void push_dialog_answer(std::optional<std::string> answer);
    // Queues a dialog that stays open until the test answers it with answer_held_dialog.
    void hold_next_dialog();
    // Waits until at least count dialogs are held open.
    bool wait_for_held_dialogs(std::size_t count, std::chrono::milliseconds timeout) const;
    std::size_t held_dialog_count() const;
    // Answers the dialog that has been held open longest; false when none is. A dialog still held when the
    // app goes answers nothing.
    bool answer_held_dialog(std::optional<std::string> answer);
    std::vector<shell::FileDialogRequest> dialog_requests() const;
    void set_app_data_dir(std::filesystem::path directory);
    void set_app_data_failure(std::string text);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable events_changed_;
    std::vector<RecordedEvent> events_;
    std::function<void(const RecordedEvent&)> hook_;
    // What the next dialogs do: answer at once (a path or nothing), or stay open.
    struct ScriptedDialog {
        bool held_open = false;
        std::optional<std::string> answer;
    };
    std::deque<ScriptedDialog> dialog_script_;
    std::deque<shell::FileDialogAnswer> held_dialogs_;
    mutable std::condition_variable held_dialogs_changed_;
    std::vector<shell::FileDialogRequest> dialog_requests_;
    Result<std::filesystem::path, std::string> app_data_dir_{err(std::string("no application data folder"))};
    // Last, so it is destroyed first: its workers may still emit into the members above.
    std::unique_ptr<runtime::Runtime> runtime_;
};

}  // namespace relvo::test_support

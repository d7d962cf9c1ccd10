/*
 * Implements the application handle by passing events to the event pump and file-dialog requests
 * to the file dialogs, returning the data folder fixed at construction, and creating the async
 * runtime on first use.
 */
#include "shell/shell_app_handle.hpp"

#include <glib.h>

namespace relvo::shell {

Result<std::filesystem::path, std::string> default_app_data_dir(const std::string& identifier) {
    const gchar* data_home = g_get_user_data_dir();
    // A missing or empty user data folder gives an error, not the bare identifier as a path
    // relative to the working directory.
    if (data_home == nullptr || *data_home == '\0') {
        return err(std::string("unknown path"));
    }
    return std::filesystem::path(data_home) / identifier;
}

ShellAppHandle::ShellAppHandle(std::shared_ptr<EventPump> events, std::shared_ptr<FileDialogs> dialogs,
                               Result<std::filesystem::path, std::string> app_data_dir)
    : events_(std::move(events)), dialogs_(std::move(dialogs)), app_data_dir_(std::move(app_data_dir)) {}

void ShellAppHandle::emit(std::string_view event, std::string payload_json) {
    events_->push(event, std::move(payload_json));
}

void ShellAppHandle::show_file_dialog(FileDialogRequest request, FileDialogAnswer answer) {
    dialogs_->show(std::move(request), std::move(answer));
}

runtime::Runtime& ShellAppHandle::runtime() {
    // call_once creates the runtime exactly once, even when several threads ask at the same time.
    std::call_once(runtime_once_, [this] { runtime_ = std::make_unique<runtime::Runtime>(); });
    return *runtime_;
}

}  // namespace relvo::shell

// The application handle of the GTK program: events go through the event pump, dialogs through the file
// dialogs, the application-data folder is fixed at start, and the async runtime is created on first use.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/runtime.hpp"
#include "shell/app_handle.hpp"
#include "shell/event_pump.hpp"
#include "shell/file_dialogs.hpp"

namespace relvo::shell {

// The per-user application-data folder: the user data folder (XDG_DATA_HOME, else ~/.local/share) joined with
// the identifier, or "unknown path" when the system names no user data folder.
Result<std::filesystem::path, std::string> default_app_data_dir(const std::string& identifier);

class ShellAppHandle final : public AppHandle {
public:
    ShellAppHandle(std::shared_ptr<EventPump> events, std::shared_ptr<FileDialogs> dialogs,
                   Result<std::filesystem::path, std::string> app_data_dir);

    void emit(std::string_view event, std::string payload_json) override;
    void show_file_dialog(FileDialogRequest request, FileDialogAnswer answer) override;
    Result<std::filesystem::path, std::string> app_data_dir() const override { return app_data_dir_; }
    runtime::Runtime& runtime() override;

private:
    std::shared_ptr<EventPump> events_;
    std::shared_ptr<FileDialogs> dialogs_;
    Result<std::filesystem::path, std::string> app_data_dir_;
    std::once_flag runtime_once_;
    std::unique_ptr<runtime::Runtime> runtime_;
};

}  // namespace relvo::shell

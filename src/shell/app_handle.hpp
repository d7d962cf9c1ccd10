// The seam through which the back end reaches the platform: events to the page, native file dialogs,
// the per-user application-data folder and the async runtime. The GTK program implements it; tests use a
// recording implementation. Nothing here includes a platform header.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "shell/file_dialog_answer.hpp"

namespace relvo::runtime {
class Runtime;
}

namespace relvo::shell {

struct FileFilter {
    std::string name;                     // e.g. "JSON"
    std::vector<std::string> extensions;  // without dots, e.g. {"json"}
};

enum class DialogKind { Open, Save };

struct FileDialogRequest {
    DialogKind kind = DialogKind::Open;
    FileFilter filter;
    std::optional<std::string> proposed_name;  // save dialogs only
};

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Broadcasts an event to the page. The payload is compact JSON text. Thread-safe, ordered per caller;
    // a failure to deliver is dropped silently and never reaches the caller.
    virtual void emit(std::string_view event, std::string payload_json) = 0;

    // Shows a native file dialog on the window thread and returns at once, from any thread; when the dialog
    // closes, `answer` is given the chosen path as text, or nothing when the user cancelled. Tasks await it
    // with async_show_file_dialog (shell/async_file_dialog.hpp), which holds no worker meanwhile.
    virtual void show_file_dialog(FileDialogRequest request, FileDialogAnswer answer) = 0;

    // The per-user application-data folder of the application, or the resolver's failure text.
    virtual Result<std::filesystem::path, std::string> app_data_dir() const = 0;

    // The async runtime on which command tasks run; created on first use.
    virtual runtime::Runtime& runtime() = 0;
};

}  // namespace relvo::shell

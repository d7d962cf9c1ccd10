// Shows the back end's open and save dialogs: native GTK file choosers on the window thread while the asking
// worker waits, or the scripted answers of the end-to-end program. Knows nothing of what the file is for.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "shell/app_handle.hpp"
#include "shell/file_dialog_plugin.hpp"

namespace relvo::shell {

class FileDialogs {
public:
    explicit FileDialogs(FileDialogPlugin settings);

    // The window the dialogs belong to. Main thread only, before the first dialog.
    void set_parent(GtkWindow* parent) { parent_ = parent; }

    // Any thread. Blocks until the dialog closes; the chosen path, or nothing when cancelled.
    std::optional<std::string> show(const FileDialogRequest& request);

private:
    std::optional<std::string> next_scripted_answer();

    std::mutex mutex_;
    std::optional<std::deque<std::string>> scripted_answers_;
    GtkWindow* parent_ = nullptr;
};

}  // namespace relvo::shell

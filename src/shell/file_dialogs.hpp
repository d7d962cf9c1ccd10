// Shows the back end's open and save dialogs: native GTK file choosers on the window thread, answered when they
// close, or the scripted answers of the end-to-end program, answered at once. Never waits for a dialog itself:
// the asker is answered through its FileDialogAnswer. Knows nothing of what the file is for.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "shell/app_handle.hpp"
#include "shell/file_dialog_answer.hpp"
#include "shell/file_dialog_plugin.hpp"

namespace relvo::shell {

class FileDialogs {
public:
    explicit FileDialogs(FileDialogPlugin settings);

    // The window the dialogs belong to. Main thread only.
    void set_parent(GtkWindow* parent) { parent_ = parent; }

    // Any thread; returns at once. The chooser opens on the window thread and gives its answer there when it
    // closes: the chosen path, or nothing when cancelled. A dialog whose window is destroyed closes and
    // answers nothing. Must outlive the main loop's queue (it reads the window when the chooser opens).
    void show(FileDialogRequest request, FileDialogAnswer answer);

private:
    std::optional<std::string> next_scripted_answer();
    void open_chooser(const FileDialogRequest& request, FileDialogAnswer answer);

    std::mutex mutex_;
    std::optional<std::deque<std::string>> scripted_answers_;
    GtkWindow* parent_ = nullptr;
};

}  // namespace relvo::shell

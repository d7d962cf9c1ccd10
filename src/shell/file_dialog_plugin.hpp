// The file-dialog part of the shell: its settings. By default it shows native open and save dialogs; the
// end-to-end program replaces them with a queue of scripted answers.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace relvo::shell {

struct FileDialogPlugin {
    // When set, no dialog is shown: each request takes the next answer (a path, or "cancel"), and once none
    // is left every request is cancelled.
    std::optional<std::deque<std::string>> scripted_answers;
};

}  // namespace relvo::shell

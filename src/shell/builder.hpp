// The application builder: collects the shell's parts (file dialogs, link opener), the shared states, the one
// command handler and the options, then runs the application with its context. No GTK in this header.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "shell/file_dialog_plugin.hpp"
#include "shell/link_opener.hpp"
#include "shell/shell_context.hpp"
#include "shell/shell_options.hpp"
#include "shell/state_registry.hpp"

namespace relvo::shell {

class Builder {
public:
    // A builder with the shell's defaults: no parts, no states, a handler that answers no command.
    static Builder with_defaults() { return Builder(); }

    Builder& plugin(FileDialogPlugin dialogs);
    Builder& plugin(LinkOpenerPlugin opener);

    // Keeps one shared value of type T for the life of the process; a type registered twice is a fatal error.
    template <class T>
    Builder& manage(std::shared_ptr<T> state) {
        states_->manage<T>(std::move(state));
        return *this;
    }

    Builder& invoke_handler(CommandHandler handler);
    Builder& options(ShellOptions options);

    // Builds the window and its web view from the context and runs the event loop on the calling thread (the
    // main thread) until the window is closed. An error when GTK cannot start (no display) or the application
    // folders cannot be named.
    Result<void, std::string> run(AppContext context) &&;

private:
    Builder() = default;

    std::shared_ptr<StateRegistry> states_ = std::make_shared<StateRegistry>();
    CommandHandler handler_;
    ShellOptions options_;
    FileDialogPlugin dialogs_;
    std::optional<LinkOpenerPlugin> opener_;
};

}  // namespace relvo::shell

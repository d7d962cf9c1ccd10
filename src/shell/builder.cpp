#include "shell/builder.hpp"

#include <gtk/gtk.h>

#include "shell/shell_app_handle.hpp"
#include "shell/shell_window.hpp"

namespace relvo::shell {

Builder& Builder::plugin(FileDialogPlugin dialogs) {
    dialogs_ = std::move(dialogs);
    return *this;
}

Builder& Builder::plugin(LinkOpenerPlugin opener) {
    opener_ = std::move(opener);
    return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::options(ShellOptions options) {
    options_ = std::move(options);
    return *this;
}

Result<void, std::string> Builder::run(AppContext context) && {
    if (!gtk_init_check(nullptr, nullptr)) {
        return err(std::string("cannot open the display"));
    }
    // The application's own folder holds the stored configurations and, beside them, the web view's data.
    auto app_data_dir = options_.data_dir ? Result<std::filesystem::path, std::string>(*options_.data_dir)
                                          : default_app_data_dir(context.package.identifier);
    if (!app_data_dir) {
        return err("the application-data folder is unknown: " + app_data_dir.error());
    }
    const std::filesystem::path web_data = app_data_dir.value() / "webview";
    const std::filesystem::path web_cache =
        options_.data_dir ? *options_.data_dir / "webview-cache"
                          : std::filesystem::path(g_get_user_cache_dir()) / context.package.identifier;

    auto events = std::make_shared<EventPump>();
    auto dialogs = std::make_shared<FileDialogs>(std::move(dialogs_));
    auto app = std::make_shared<ShellAppHandle>(events, dialogs, app_data_dir.value());
    ShellParts parts{std::move(handler_), states_, app, events, dialogs, std::move(opener_), web_data, web_cache};
    // The window and its parts stay until the process ends: closing the window ends the loop, and the
    // program exits without taking anything down.
    const auto* kept_context = new AppContext(std::move(context));
    auto* window = new ShellWindow(*kept_context, options_, std::move(parts));
    g_signal_connect(window->window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    window->show_and_load();
    gtk_main();
    return {};
}

}  // namespace relvo::shell

// The one window and its web view: the web context with the application's data folders and scheme, the page
// bridge, the link opener, the page's script dialogs and the navigation rules (the view never leaves the embedded
// pages and never opens a second window). What only the end-to-end program turns on, WebDriver automation and
// printing to a file, lives in automation.hpp and print_to_file.hpp. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/event_pump.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/link_opener.hpp"
#include "shell/page_bridge.hpp"
#include "shell/shell_context.hpp"
#include "shell/shell_options.hpp"

namespace relvo::shell {

class Automation;
class PrintToFile;

struct ShellParts {
    CommandHandler handler;
    std::shared_ptr<const StateRegistry> states;
    std::shared_ptr<AppHandle> app;
    std::shared_ptr<EventPump> events;
    std::shared_ptr<FileDialogs> dialogs;
    std::optional<LinkOpenerPlugin> opener;
    std::filesystem::path web_data_dir;
    std::filesystem::path web_cache_dir;
};

// The address of an embedded page, e.g. "relvo://app/" for "index.html" (the router reads "/" there).
std::string app_page_uri(std::string_view page);

class ShellWindow {
public:
    // Builds the window (not yet shown) and its view; `context.assets` must outlive the window.
    ShellWindow(const AppContext& context, const ShellOptions& options, ShellParts parts);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    // Shows the window and loads the context's page.
    void show_and_load();

    GtkWindow* window() const { return window_.get(); }
    WebKitWebView* view() const { return view_; }

private:
    // The steps of construction, in the order the constructor takes them.
    void create_web_context();
    void register_app_scheme();
    void create_view();
    void connect_link_opener();
    void apply_navigation_rules();
    void build_window();
    void set_window_icon();
    void attach_parts();

    static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self);
    static void open_link(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

    const AppContext& context_;
    ShellOptions options_;
    ShellParts parts_;
    GObjectPtr<WebKitWebContext> web_context_;
    GObjectPtr<GtkWindow> window_;   // a reference of our own beside GTK's list of toplevels
    WebKitWebView* view_ = nullptr;  // belongs to the window
    std::unique_ptr<PageBridge> bridge_;
    std::unique_ptr<Automation> automation_;      // end-to-end program only
    std::unique_ptr<PrintToFile> print_to_file_;  // end-to-end program only
};

}  // namespace relvo::shell

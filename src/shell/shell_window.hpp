// The one window and its web view: the web context with the application's data folders and scheme, the page
// bridge, the link opener, the page's script dialogs, the navigation rules (the view never leaves the embedded
// pages and never opens a second window) and, for the end-to-end program, WebDriver automation and printing to a
// file. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/shell_context.hpp"
#include "shell/event_pump.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/link_opener.hpp"
#include "shell/page_bridge.hpp"
#include "shell/shell_options.hpp"

namespace relvo::shell {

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

    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_; }

private:
    static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
    static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self);
    static void open_link(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static gboolean print_requested(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
    static void print_failed(WebKitPrintOperation*, GError* error, gpointer self);
    static void print_finished(WebKitPrintOperation* operation, gpointer self);
    void write_print_mark() const;

    const AppContext& context_;
    ShellOptions options_;
    ShellParts parts_;
    WebKitWebContext* web_context_ = nullptr;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<PageBridge> bridge_;
    std::string print_failure_;  // the failure of the print to a file under way, if any
};

}  // namespace relvo::shell

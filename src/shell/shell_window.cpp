#include "shell/shell_window.hpp"

#include <filesystem>
#include <string>

#include "shell/brotli.hpp"
#include "shell/content_type.hpp"
#include "shell/page_bridge_protocol.hpp"
#include "shell/script_dialogs.hpp"

namespace relvo::shell {

namespace {

bool system_open(GtkWindow* window, const std::string& uri) {
    GError* error = nullptr;
    const gboolean opened = gtk_show_uri_on_window(window, uri.c_str(), GDK_CURRENT_TIME, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return opened != 0;
}

// Pages that stay inside the app: the embedded pages, and the blank documents that inherit their origin.
bool may_navigate_to(std::string_view uri) {
    return is_app_page_uri(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

}  // namespace

std::string app_page_uri(std::string_view page) {
    std::string uri = std::string(app_origin) + "/";
    if (page != "index.html") {
        uri += page;
    }
    return uri;
}

ShellWindow::ShellWindow(const AppContext& context, const ShellOptions& options, ShellParts parts)
    : context_(context), options_(options), parts_(std::move(parts)) {
    const std::string data_dir = parts_.web_data_dir.string();
    const std::string cache_dir = parts_.web_cache_dir.string();
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    const std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(web_context_, scheme.c_str(), serve_asset, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context_),
                                                          scheme.c_str());
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(web_context_, TRUE);
        g_signal_connect(web_context_, "automation-started", G_CALLBACK(automation_started), this);
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.console_to_stdout ? TRUE : FALSE);
    // A configuration page gains nothing from GPU compositing; without it the web process needs about a
    // quarter less memory (measured by bench/startup).
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "settings", settings,
                                         "user-content-manager", content, "is-controlled-by-automation",
                                         options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);

    if (!options_.first_page_script.empty()) {
        const std::string allowed_pattern = std::string(app_origin) + "/*";
        const gchar* const allow_list[] = {allowed_pattern.c_str(), nullptr};
        WebKitUserScript* script =
            webkit_user_script_new(options_.first_page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    bridge_ = std::make_unique<PageBridge>(view_, parts_.handler, parts_.states, parts_.app);
    if (parts_.opener) {
        if (!parts_.opener->open) {
            parts_.opener->open = [this](const std::string& uri) { return system_open(window_, uri); };
        }
        const std::string signal = "script-message-received::" + std::string(open_handler_name);
        g_signal_connect(content, signal.c_str(), G_CALLBACK(open_link), this);
        webkit_user_content_manager_register_script_message_handler(content, std::string(open_handler_name).c_str());
        if (parts_.opener->link_click_script) {
            const std::string allowed_pattern = std::string(app_origin) + "/*";
            const gchar* const allow_list[] = {allowed_pattern.c_str(), nullptr};
            WebKitUserScript* script =
                webkit_user_script_new(link_click_page_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        }
    }
    g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy), this);
    if (options_.print_to_file) {
        g_signal_connect(view_, "print", G_CALLBACK(print_requested), this);
    }
    // No second window, ever: a page's window.open or a link to a new window creates nothing.
    g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;
                     }),
                     nullptr);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, context_.window.title.c_str());
    gtk_window_set_default_size(window_, context_.window.width, context_.window.height);
    GdkGeometry hints{};
    hints.min_width = context_.window.min_width;
    hints.min_height = context_.window.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_widget_set_size_request(GTK_WIDGET(view_), context_.window.min_width, context_.window.min_height);
    if (context_.icon.width > 0 && context_.icon.rgba.size() == static_cast<std::size_t>(context_.icon.width) *
                                                                      static_cast<std::size_t>(context_.icon.height) * 4) {
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(context_.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                   context_.icon.width, context_.icon.height, context_.icon.width * 4,
                                                   nullptr, nullptr);
        gtk_window_set_icon(window_, icon);
        g_object_unref(icon);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    show_script_dialogs_in(view_, window_, context_.window.title);
    if (options_.automation) {
        // WebDriver ends its session by closing the view; the program ends with it.
        g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
    }

    if (parts_.events) {
        parts_.events->attach(view_);
    }
    if (parts_.dialogs) {
        parts_.dialogs->set_parent(window_);
    }
}

ShellWindow::~ShellWindow() {
    if (parts_.events) {
        parts_.events->attach(nullptr);
    }
    if (parts_.dialogs) {
        parts_.dialogs->set_parent(nullptr);
    }
    if (window_ != nullptr) {
        gtk_widget_destroy(GTK_WIDGET(window_));
        g_object_unref(window_);
    }
    g_object_unref(web_context_);
}

void ShellWindow::show_and_load() {
    gtk_widget_show_all(GTK_WIDGET(window_));
    webkit_web_view_load_uri(view_, app_page_uri(context_.window.page).c_str());
}

void ShellWindow::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
    const auto& window = *static_cast<ShellWindow*>(self);
    const Asset* asset = nullptr;
    if (window.context_.assets != nullptr) {
        const gchar* path = webkit_uri_scheme_request_get_path(request);
        asset = resolve_asset(*window.context_.assets, path != nullptr ? path : "");
    }
    if (asset == nullptr) {
        // A status the page can tell from an answer, rather than a failed load.
        GInputStream* empty = g_memory_input_stream_new();
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
        webkit_uri_scheme_response_set_status(response, 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response, "text/plain");
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(empty);
        return;
    }
    auto plain = brotli_decompress(asset->data, asset->plain_size);
    if (!plain) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s", plain.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const std::string content_type(content_type_for(asset->path, plain.value()));
    auto* bytes_text = new std::string(std::move(plain.value()));
    GBytes* bytes = g_bytes_new_with_free_func(bytes_text->data(), bytes_text->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); },
                                               bytes_text);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

gboolean ShellWindow::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || !may_navigate_to(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void ShellWindow::open_link(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    const gchar* page_uri = webkit_web_view_get_uri(window.view_);
    if (page_uri == nullptr || !is_app_page_uri(page_uri) || !jsc_value_is_string(message)) {
        return;
    }
    gchar* text = jsc_value_to_string(message);
    const std::string uri(text);
    g_free(text);
    if (is_openable_address(uri)) {
        window.parts_.opener->open(uri);
    }
}

void ShellWindow::automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, window.context_.package.product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                         return static_cast<ShellWindow*>(data)->view_;
                     }),
                     self);
}

gboolean ShellWindow::print_requested(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    window.print_failure_.clear();
    const std::filesystem::path target = std::filesystem::absolute(*window.options_.print_to_file);
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        window.print_failure_ = "the path has no file address";
        window.write_print_mark();
        return TRUE;
    }
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
    GtkPaperSize* paper = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    GtkPageSetup* page_setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size_and_default_margins(page_setup, paper);
    gtk_print_settings_set_paper_size(settings, paper);
    gtk_paper_size_free(paper);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, page_setup);
    g_object_unref(page_setup);
    g_object_unref(settings);

    // The view lets go of its operation when this handler returns; the print keeps it until it has ended.
    g_object_ref(operation);
    g_signal_connect(operation, "failed", G_CALLBACK(print_failed), self);
    g_signal_connect(operation, "finished", G_CALLBACK(print_finished), self);
    webkit_print_operation_print(operation);
    return TRUE;  // handled: no dialog
}

void ShellWindow::print_failed(WebKitPrintOperation*, GError* error, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    window.print_failure_ = error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

// The operation reports "finished" after a failure too.
void ShellWindow::print_finished(WebKitPrintOperation* operation, gpointer self) {
    static_cast<ShellWindow*>(self)->write_print_mark();
    g_idle_add(
        +[](gpointer data) -> gboolean {
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        },
        operation);
}

// Written whole (a temporary file renamed), so that a reader never sees half of it.
void ShellWindow::write_print_mark() const {
    const std::string mark_path = options_.print_to_file->string() + ".done";
    const std::string text = print_failure_.empty() ? "finished\n" : "failed: " + print_failure_ + "\n";
    g_file_set_contents(mark_path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace relvo::shell

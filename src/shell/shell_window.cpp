/*
 * Builds and runs the program's one window around a WebKit view. The constructor works in a fixed
 * order: a web context with its own data and cache folders, the relvo scheme served from the
 * embedded asset table, the view, then page scripts, bridge, link opener, navigation rules,
 * optional printing to a file, the GTK window, automation and the event and dialog parts.
 * show_and_load then shows the window and loads the configured page. The destructor detaches the
 * parts, destroys the window and view, and releases the web context last.
 */
#include "shell/shell_window.hpp"

#include <string>

#include "shell/automation.hpp"
#include "shell/brotli.hpp"
#include "shell/content_type.hpp"
#include "shell/page_bridge_protocol.hpp"
#include "shell/page_script.hpp"
#include "shell/print_to_file.hpp"
#include "shell/script_dialogs.hpp"

namespace relvo::shell {

namespace {

// Any error is freed and dropped; the caller learns only whether the desktop opened the address.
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
    std::string uri = std::string(APP_ORIGIN) + "/";
    if (page != "index.html") {
        uri += page;
    }
    return uri;
}

ShellWindow::ShellWindow(const AppContext& context, const ShellOptions& options, ShellParts parts)
    : context_(context), options_(options), parts_(std::move(parts)) {
    // The context comes first: the scheme is registered on it, and the automation and the view are
    // made with it.
    create_web_context();
    register_app_scheme();
    if (options_.automation) {
        automation_ = std::make_unique<Automation>(web_context_.get(), context_.package.product_name);
    }
    create_view();
    // Before the shell's own scripts, so that it sees the page before the bridge stands.
    if (!options_.first_page_script.empty()) {
        add_app_page_script(webkit_web_view_get_user_content_manager(view_), options_.first_page_script);
    }
    bridge_ = std::make_unique<PageBridge>(view_, parts_.handler, parts_.states, parts_.app);
    connect_link_opener();
    apply_navigation_rules();
    if (options_.print_to_file) {
        print_to_file_ = std::make_unique<PrintToFile>(*options_.print_to_file);
        print_to_file_->attach(view_);
    }
    build_window();
    // Driving needs both the view and the window, so it waits until build_window has put the view
    // into the window.
    if (automation_) {
        automation_->drive(view_, window_.get());
    }
    // Events and dialogs are attached last, once the view and the window both exist.
    attach_parts();
}

ShellWindow::~ShellWindow() {
    if (parts_.events) {
        // The parts are detached before the window and view go, so that neither holds a pointer to
        // them afterwards.
        parts_.events->attach(nullptr);
    }
    if (parts_.dialogs) {
        parts_.dialogs->set_parent(nullptr);
    }
    // The window takes the view with it, and only then goes the web context that the view was made with.
    if (window_) {
        gtk_widget_destroy(GTK_WIDGET(window_.get()));
        // Drops the reference taken by g_object_ref_sink when the window was built.
        window_.reset();
    }
    web_context_.reset();
}

void ShellWindow::create_web_context() {
    const std::string data_dir = parts_.web_data_dir.string();
    const std::string cache_dir = parts_.web_cache_dir.string();
    const GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    // The local manager reference is released on return; web_context_ holds the context created
    // with it.
    web_context_.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
}

void ShellWindow::register_app_scheme() {
    const std::string scheme(APP_SCHEME);
    // No destroy notify is given, so the window must outlive the context; the destructor resets
    // the context last.
    webkit_web_context_register_uri_scheme(web_context_.get(), scheme.c_str(), serve_asset, this, nullptr);
    // WebKit then treats relvo pages as it treats HTTPS pages.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context_.get()),
                                                          scheme.c_str());
}

void ShellWindow::create_view() {
    const GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(),
                                                                options_.console_to_stdout ? TRUE : FALSE);
    // A configuration page gains nothing from GPU compositing; without it the web process needs about a
    // quarter less memory (measured by bench/startup).
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // is-controlled-by-automation is a construct-only property, so it is set here; the content
    // manager is passed at construction too, and later steps reach it through the view.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "settings",
                                         settings.get(), "user-content-manager", content.get(),
                                         "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
}

void ShellWindow::connect_link_opener() {
    // Without an opener no open handler is registered, and addresses the page posts go nowhere.
    if (!parts_.opener) {
        return;
    }
    if (!parts_.opener->open) {
        // An open function the caller supplied is kept; otherwise addresses go to the desktop's
        // default handler, with the window as parent.
        parts_.opener->open = [this](const std::string& uri) { return system_open(window_.get(), uri); };
    }
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    const std::string signal = "script-message-received::" + std::string(OPEN_HANDLER_NAME);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(open_link), this);
    // The signal is connected before the handler is registered, so no message arrives without a
    // receiver.
    webkit_user_content_manager_register_script_message_handler(content, std::string(OPEN_HANDLER_NAME).c_str());
    // The link-click script is added only when the opener asks for it.
    if (parts_.opener->link_click_script) {
        add_app_page_script(content, link_click_page_script());
    }
}

void ShellWindow::apply_navigation_rules() {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy), this);
    // No second window, ever: a page's window.open or a link to a new window creates nothing.
    g_signal_connect(
        view_, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }), nullptr);
}

void ShellWindow::build_window() {
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // held by GTK's list of toplevels
    // Sinking the floating reference gives window_ a reference of its own, released in the
    // destructor after the widget is destroyed.
    window_.reset(GTK_WINDOW(g_object_ref_sink(toplevel)));
    gtk_window_set_title(window_.get(), context_.window.title.c_str());
    gtk_window_set_default_size(window_.get(), context_.window.width, context_.window.height);
    GdkGeometry hints{};
    hints.min_width = context_.window.min_width;
    hints.min_height = context_.window.min_height;
    // The GDK_HINT_MIN_SIZE mask means only the minimum width and height of the hints are read.
    gtk_window_set_geometry_hints(window_.get(), nullptr, &hints, GDK_HINT_MIN_SIZE);
    // The view also requests the minimum size, so the window's content cannot be made smaller than
    // it.
    gtk_widget_set_size_request(GTK_WIDGET(view_), context_.window.min_width, context_.window.min_height);
    set_window_icon();
    gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_));
    // The dialogs carry the window's title, not the page's address.
    show_script_dialogs_in(view_, window_.get(), context_.window.title);
}

// An icon whose bytes do not match its size is left out rather than read past its end.
void ShellWindow::set_window_icon() {
    const WindowIcon& icon = context_.icon;
    // A 32 by 32 icon needs 32 * 32 * 4 = 4096 bytes; any other byte count skips the icon.
    if (icon.width <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
        return;
    }
    // The pixbuf uses the bytes in place, with no free function, so they are neither copied nor
    // freed here; the row stride is width * 4 for tightly packed RGBA.
    const GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(window_.get(), pixbuf.get());
}

void ShellWindow::attach_parts() {
    if (parts_.events) {
        parts_.events->attach(view_);
    }
    if (parts_.dialogs) {
        parts_.dialogs->set_parent(window_.get());
    }
}

void ShellWindow::show_and_load() {
    gtk_widget_show_all(GTK_WIDGET(window_.get()));
    // Called once, after construction; the page comes through the relvo scheme and so through
    // serve_asset.
    webkit_web_view_load_uri(view_, app_page_uri(context_.window.page).c_str());
}

// Answers a relvo request from the asset table: the path is looked up, decompressed from Brotli to
// its stated plain size, typed by its path and contents, and handed to WebKit as a stream.
void ShellWindow::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
    const auto& window = *static_cast<ShellWindow*>(self);
    const Asset* asset = nullptr;
    // Without an asset table every request gets the 404 answer.
    if (window.context_.assets != nullptr) {
        const gchar* path = webkit_uri_scheme_request_get_path(request);
        // A null path is looked up as the empty path.
        asset = resolve_asset(*window.context_.assets, path != nullptr ? path : "");
    }
    if (asset == nullptr) {
        // A status the page can tell from an answer, rather than a failed load.
        const GObjectPtr<GInputStream> empty(g_memory_input_stream_new());
        const GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(empty.get(), 0));
        webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response.get(), "text/plain");
        webkit_uri_scheme_request_finish_with_response(request, response.get());
        return;
    }
    auto plain = brotli_decompress(asset->data, asset->plain_size);
    if (!plain) {
        // The format "%s" keeps any percent sign in the decompressor's message from being read as
        // a format.
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s", plain.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const std::string content_type(content_type_for(asset->path, plain.value()));
    // The text moves to the heap so that the GBytes points into it without a copy; the free
    // function deletes it when the last reference to the bytes goes, which may be after this
    // function returns.
    auto* bytes_text = new std::string(std::move(plain.value()));
    const GlibPtr<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        bytes_text->data(), bytes_text->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        bytes_text));
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean ShellWindow::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) {
    // Returning FALSE leaves the decision to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    // New-window actions are ignored, and TRUE marks the decision as handled.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // The only type left is a navigation action, so the cast holds.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || !may_navigate_to(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

// Opens an address the page posts to the open handler, but only while the view shows an app page,
// only for a string message, and only for an address is_openable_address accepts; anything else is
// dropped silently.
void ShellWindow::open_link(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    const gchar* page_uri = webkit_web_view_get_uri(window.view_);
    if (page_uri == nullptr || !is_app_page_uri(page_uri) || !jsc_value_is_string(message)) {
        return;
    }
    // jsc_value_to_string returns a new allocation, freed once its text is in the std::string.
    gchar* text = jsc_value_to_string(message);
    const std::string uri(text);
    g_free(text);
    if (is_openable_address(uri)) {
        // open is non-null here: this handler is connected only when an opener exists, and
        // connect_link_opener has already filled in its open function.
        window.parts_.opener->open(uri);
    }
}

}  // namespace relvo::shell

/* The yardstick of the start-up benchmark: a bare GTK window with a WebKit view, set up as the program sets up
 * its own (no GPU compositing), that loads a page holding nothing but one navigation link from a custom scheme,
 * and marks the page's first script and the first painted link on standard output as the program under test
 * does. Usage: bare_window DATA_FOLDER */
#include <string.h>

#include <webkit2/webkit2.h>

#include "marker.h"

static const char PAGE[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body><nav><a href=\"#\">Module</a></nav></body></html>";

static void serve(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    GInputStream* stream = g_memory_input_stream_new_from_data(PAGE, (gssize)strlen(PAGE), NULL);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)strlen(PAGE));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        g_printerr("usage: bare_window DATA_FOLDER\n");
        return 2;
    }
    gtk_init(NULL, NULL);
    char* data = g_build_filename(argv[1], "webview", NULL);
    char* cache = g_build_filename(argv[1], "webview-cache", NULL);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* marker = webkit_user_script_new(RELVO_STARTUP_MARKER_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, marker);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "user-content-manager", content, NULL));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/");
    gtk_main();
    return 0;
}

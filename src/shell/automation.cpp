/*
 * Turns on WebDriver automation on a web context. When a session starts, it names the application
 * for the session and hands it the view registered by drive; drive also ties the view's close
 * signal to destroying the window. The Automation object is the signal data of both handlers.
 */
#include "shell/automation.hpp"

#include "shell/gobject_ptr.hpp"

namespace relvo::shell {

Automation::Automation(WebKitWebContext* context, std::string application_name)
    : application_name_(std::move(application_name)) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(session_started), this);
}

void Automation::drive(WebKitWebView* view, GtkWindow* window) {
    view_ = view;
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
}

void Automation::session_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    const auto& automation = *static_cast<Automation*>(self);
    const GlibPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), automation.application_name_.c_str());
    webkit_automation_session_set_application_info(session, info.get());
    // The unary + turns the captureless lambda into a plain function pointer for G_CALLBACK. It
    // returns the view that drive stored, or nullptr if drive has not been called yet.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                         return static_cast<Automation*>(data)->view_;
                     }),
                     self);
}

}  // namespace relvo::shell

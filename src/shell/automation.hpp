// WebDriver automation of the one window, for the end-to-end program only (the product never turns it on): the
// web context lets a session start, the session is told the application's name (what the session's browserName
// must match) and is handed the window's view, and the window goes when the session closes that view. Main
// thread only.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace relvo::shell {

class Automation {
public:
    // Lets WebDriver sessions start on `context`. Must outlive the context's sessions.
    Automation(WebKitWebContext* context, std::string application_name);
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // The view that a session drives. WebDriver ends its session by closing the view: `window` is destroyed then,
    // and the program ends with it.
    void drive(WebKitWebView* view, GtkWindow* window);

private:
    static void session_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);

    std::string application_name_;
    WebKitWebView* view_ = nullptr;
};

}  // namespace relvo::shell

// The GTK side of `window.__shell.invoke`: receives a call from the page, hands it to the command handler
// with a responder, and carries the answer back on the window thread. Calls from any page other than the
// embedded ones are refused.
#pragma once

#include <memory>

#include <webkit2/webkit2.h>

#include "shell/shell_options.hpp"

namespace relvo::shell {

class PageBridge {
public:
    // Registers the call handler on the view's content manager and injects the page script. The bridge must
    // outlive the view.
    PageBridge(WebKitWebView* view, CommandHandler handler, std::shared_ptr<const StateRegistry> states,
               std::shared_ptr<AppHandle> app);
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);

    WebKitWebView* view_;
    CommandHandler handler_;
    std::shared_ptr<const StateRegistry> states_;
    std::shared_ptr<AppHandle> app_;
};

}  // namespace relvo::shell

#include "shell/page_bridge.hpp"

#include <atomic>
#include <string>

#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_bridge_protocol.hpp"
#include "shell/page_script.hpp"

namespace relvo::shell {

namespace {

// Answers one call. The reply object and the script context may only be touched on the window thread, so
// every answer is posted there. A responder dropped without an answer rejects the call, so the page's promise
// never waits forever.
class PageResponder final : public Responder {
public:
    PageResponder(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

    ~PageResponder() override {
        if (!answered_.exchange(true)) {
            send(encode_reject(plain_text_rejection("the command ended without an answer")));
        }
        post_to_main_thread([reply = reply_, context = context_] {
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    void resolve(std::string json_text) override {
        if (!answered_.exchange(true)) {
            send(encode_resolve(json_text));
        }
    }

    void reject(std::string json_text) override {
        if (!answered_.exchange(true)) {
            send(encode_reject(json_text));
        }
    }

private:
    void send(std::string tagged) {
        post_to_main_thread([reply = webkit_script_message_reply_ref(reply_),
                             context = JSC_CONTEXT(g_object_ref(context_)), tagged = std::move(tagged)] {
            {  // the value goes before the reply and the context it belongs to
                const GObjectPtr<JSCValue> value(jsc_value_new_string(context, tagged.c_str()));
                webkit_script_message_reply_return_value(reply, value.get());
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::atomic<bool> answered_{false};
};

}  // namespace

PageBridge::PageBridge(WebKitWebView* view, CommandHandler handler, std::shared_ptr<const StateRegistry> states,
                       std::shared_ptr<AppHandle> app)
    : view_(view), handler_(std::move(handler)), states_(std::move(states)), app_(std::move(app)) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
    const std::string signal = "script-message-with-reply-received::" + std::string(INVOKE_HANDLER_NAME);
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, std::string(INVOKE_HANDLER_NAME).c_str(), nullptr);
    add_app_page_script(manager, bridge_page_script());
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self) {
    static_cast<PageBridge*>(self)->handle(message, reply);
    return TRUE;
}

void PageBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto responder = std::make_shared<PageResponder>(reply, jsc_value_get_context(message));
    // Frames of other origins never load (the view refuses to navigate outside the app), and the page must be
    // ours as well: only then may it reach the commands.
    const gchar* page_uri = webkit_web_view_get_uri(view_);
    if (page_uri == nullptr || !is_app_page_uri(page_uri)) {
        responder->reject(plain_text_rejection("calls are accepted only from the application's own pages"));
        return;
    }
    if (!jsc_value_is_string(message)) {
        responder->reject(plain_text_rejection("invalid call: not a text"));
        return;
    }
    gchar* text = jsc_value_to_string(message);
    auto request = parse_call(text);
    g_free(text);
    if (!request) {
        responder->reject(plain_text_rejection(request.error()));
        return;
    }
    const std::string command = request->command;
    Invocation invocation{std::move(request->command), std::move(request->args), responder, app_, states_};
    if (!handler_ || !handler_(std::move(invocation))) {
        responder->reject(unknown_command_rejection(command));
    }
}

}  // namespace relvo::shell

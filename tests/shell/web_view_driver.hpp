// Test helpers for the GTK shell tests: run the main loop until something holds, and run an async script in
// the page, answered as JSON text: {"ok": <value>} or {"rejected": <reason>}.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

namespace relvo::shell::test_support {

// How long a test waits for something that must happen (a page load, a dialog, an answer) before it fails.
// Generous on purpose: a busy machine starts web processes slowly, and a passing test never waits this long.
inline constexpr std::chrono::seconds PATIENCE{60};

template <class Done>
bool spin_until(Done done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        while (g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
        }
        g_usleep(1000);
    }
    return true;
}

// `body` is the body of an async function; its value (or the reason it throws) comes back as JSON text.
inline std::string eval_async(WebKitWebView* view, const std::string& body) {
    const std::string wrapped = "try { const value = await (async () => { " + body +
                                " })(); return JSON.stringify({ok: value === undefined ? null : value}); }"
                                " catch (reason) { return JSON.stringify({rejected: reason}); }";
    std::optional<std::string> answer;
    webkit_web_view_call_async_javascript_function(
        view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto& out = *static_cast<std::optional<std::string>*>(data);
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value == nullptr) {
                out = std::string("script failed: ") + (error != nullptr ? error->message : "?");
                g_clear_error(&error);
                return;
            }
            gchar* text = jsc_value_to_string(value);
            out = text;
            g_free(text);
            g_object_unref(value);
        },
        &answer);
    if (!spin_until([&] { return answer.has_value(); }, PATIENCE)) {
        return "script timed out";
    }
    return *answer;
}

}  // namespace relvo::shell::test_support

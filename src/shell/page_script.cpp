/*
 * Registers a script with a content manager so that it runs at document start, only in the top
 * frame of pages under the application's origin.
 */
#include "shell/page_script.hpp"

#include "shell/gobject_ptr.hpp"
#include "shell/page_bridge_protocol.hpp"

namespace relvo::shell {

void add_app_page_script(WebKitUserContentManager* content, const std::string& source) {
    const std::string allowed_pattern = std::string(APP_ORIGIN) + "/*";
    const gchar* const allow_list[] = {allowed_pattern.c_str(), nullptr};
    const GlibPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace relvo::shell

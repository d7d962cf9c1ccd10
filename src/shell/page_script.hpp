// Adds a script to the embedded pages: it runs at document start in the top frame of every page of the
// application's origin, and in no other page. Main thread only.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace relvo::shell {

// Scripts added to one content manager run in the order they were added.
void add_app_page_script(WebKitUserContentManager* content, const std::string& source);

}  // namespace relvo::shell

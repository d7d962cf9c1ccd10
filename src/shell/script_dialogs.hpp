// Shows the page's alert, confirm and prompt as dialogs of the program's window, titled as the window, in place
// of WebKit's own (which name the page's internal address in their title). A view under automation keeps
// WebKit's own dialogs, which WebDriver's alert commands answer. Main thread only.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace relvo::shell {

// From now on the view's script dialogs are modal dialogs of `owner` titled `title`: alert with OK, confirm and
// prompt with Cancel and OK; Enter answers OK, Escape Cancel. The page waits until the dialog is answered and
// gets what WebKit's own would give: nothing, true or false, the typed text or null.
void show_script_dialogs_in(WebKitWebView* view, GtkWindow* owner, std::string title);

}  // namespace relvo::shell

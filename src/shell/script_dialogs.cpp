#include "shell/script_dialogs.hpp"

namespace relvo::shell {

namespace {

struct Owner {
    GtkWindow* window;
    std::string title;
};

// One dialog on screen; the page's script waits on `request` until the dialog is gone.
struct OpenDialog {
    WebKitScriptDialog* request;
    GtkEntry* entry;  // the prompt's text field; nullptr for the other kinds
};

void take_answer(GtkDialog* dialog, gint response, gpointer data) {
    const auto& open = *static_cast<OpenDialog*>(data);
    const bool ok = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(open.request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(open.request, ok ? TRUE : FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // A prompt left without a text answers null.
        if (ok) {
            webkit_script_dialog_prompt_set_text(open.request, gtk_entry_get_text(open.entry));
        }
        break;
    default: break;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Runs however the dialog ends, also with the window: the page's script goes on only once WebKit is told.
void release(GtkWidget*, gpointer data) {
    auto* open = static_cast<OpenDialog*>(data);
    webkit_script_dialog_close(open->request);
    webkit_script_dialog_unref(open->request);
    delete open;
}

gboolean show_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer data) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
    // Under automation WebDriver answers WebKit's own dialogs, and it sees no other. The page asks nothing before
    // it unloads, so that question stays WebKit's too.
    if (webkit_web_view_is_controlled_by_automation(view) || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        return FALSE;
    }
    const auto& owner = *static_cast<const Owner*>(data);
    GtkWidget* widget = gtk_dialog_new();
    GtkDialog* dialog = GTK_DIALOG(widget);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, owner.title.c_str());
    gtk_window_set_transient_for(window, owner.window);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_resizable(window, FALSE);
    // A short question keeps room for its buttons and a prompt for a long name.
    gtk_widget_set_size_request(widget, 360, -1);

    // GTK's own button texts, so that they follow the desktop's language as WebKit's did.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
        gtk_dialog_add_button(dialog, g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
    }
    GtkWidget* ok = gtk_dialog_add_button(dialog, g_dgettext("gtk30", "_OK"), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);

    GtkWidget* content = gtk_dialog_get_content_area(dialog);
    gtk_box_set_spacing(GTK_BOX(content), 12);
    gtk_container_set_border_width(GTK_CONTAINER(content), 18);
    GtkWidget* message = gtk_label_new(webkit_script_dialog_get_message(request));
    gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
    // A name the text quotes may be one long word: it breaks between characters where a line has no room for
    // it, and the dialog stays inside the window.
    gtk_label_set_line_wrap_mode(GTK_LABEL(message), PANGO_WRAP_WORD_CHAR);
    // No hyphen where such a word breaks: it would read as a character of the name.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    gtk_label_set_attributes(GTK_LABEL(message), attributes);
    pango_attr_list_unref(attributes);
    gtk_label_set_max_width_chars(GTK_LABEL(message), 60);
    gtk_label_set_xalign(GTK_LABEL(message), 0.0F);
    gtk_box_pack_start(GTK_BOX(content), message, FALSE, FALSE, 0);
    GtkEntry* entry = nullptr;
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        entry = GTK_ENTRY(gtk_entry_new());
        const gchar* default_text = webkit_script_dialog_prompt_get_default_text(request);
        gtk_entry_set_text(entry, default_text != nullptr ? default_text : "");
        gtk_entry_set_activates_default(entry, TRUE);
        gtk_box_pack_start(GTK_BOX(content), GTK_WIDGET(entry), FALSE, FALSE, 0);
    }

    auto* open = new OpenDialog{webkit_script_dialog_ref(request), entry};
    g_signal_connect(widget, "response", G_CALLBACK(take_answer), open);
    g_signal_connect(widget, "destroy", G_CALLBACK(release), open);
    gtk_widget_show_all(widget);
    // Enter then answers OK: the prompt's field activates the default button, the others start on OK itself.
    gtk_widget_grab_focus(entry != nullptr ? GTK_WIDGET(entry) : ok);
    // The keyboard goes to the dialog at once (without a window manager too).
    gtk_window_present(window);
    return TRUE;
}

}  // namespace

void show_script_dialogs_in(WebKitWebView* view, GtkWindow* owner, std::string title) {
    g_signal_connect_data(
        view, "script-dialog", G_CALLBACK(show_dialog), new Owner{owner, std::move(title)},
        [](gpointer data, GClosure*) { delete static_cast<Owner*>(data); }, GConnectFlags(0));
}

}  // namespace relvo::shell

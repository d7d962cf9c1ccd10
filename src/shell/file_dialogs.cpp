#include "shell/file_dialogs.hpp"

#include <memory>
#include <utility>

#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"

namespace relvo::shell {

namespace {

// The answer of an open chooser, kept on the chooser itself: it goes with the chooser, so no pointer to
// either outlives the other.
constexpr const char* ANSWER_KEY = "relvo-file-dialog-answer";

GtkFileChooserNative* new_chooser(const FileDialogRequest& request, GtkWindow* parent) {
    const bool saving = request.kind == DialogKind::Save;
    const GtkFileChooserAction action = saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    // No title of our own: the chooser shows what the desktop gives an untitled one.
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(nullptr, parent, action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter.name.c_str());
    for (const std::string& extension : request.filter.extensions) {
        gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);  // takes the floating reference
    if (saving) {
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
        if (request.proposed_name) {
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), request.proposed_name->c_str());
        }
    }
    return chooser;
}

std::optional<std::string> chosen_path(GtkFileChooserNative* chooser, gint response) {
    if (response != GTK_RESPONSE_ACCEPT) {
        return std::nullopt;
    }
    gchar* file_name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (file_name == nullptr) {
        return std::nullopt;
    }
    std::string path(file_name);
    g_free(file_name);
    return path;
}

// Gives the chooser's answer and lets go of our reference to it, once: a second end finds the answer given.
void end_dialog(GtkFileChooserNative* chooser, std::optional<std::string> chosen) {
    auto* answer = static_cast<FileDialogAnswer*>(g_object_get_data(G_OBJECT(chooser), ANSWER_KEY));
    if (answer == nullptr || !answer->pending()) {
        return;
    }
    answer->give(std::move(chosen));
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));  // already hidden after a response
    g_object_unref(chooser);
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer) {
    auto* chooser = GTK_FILE_CHOOSER_NATIVE(dialog);
    end_dialog(chooser, chosen_path(chooser, response));
}

void on_parent_destroyed(GtkWidget*, gpointer chooser) {
    end_dialog(GTK_FILE_CHOOSER_NATIVE(chooser), std::nullopt);
}

}  // namespace

FileDialogs::FileDialogs(FileDialogPlugin settings) : scripted_answers_(std::move(settings.scripted_answers)) {}

std::optional<std::string> FileDialogs::next_scripted_answer() {
    std::lock_guard lock(mutex_);
    if (scripted_answers_->empty()) {
        return std::nullopt;
    }
    std::string answer = std::move(scripted_answers_->front());
    scripted_answers_->pop_front();
    if (answer == "cancel") {
        return std::nullopt;
    }
    return answer;
}

void FileDialogs::show(FileDialogRequest request, FileDialogAnswer answer) {
    if (scripted_answers_) {
        answer.give(next_scripted_answer());
        return;
    }
    // The queued work must be copyable; the answer travels in a shared box. Should the work never run, the
    // box goes with it and the answer is nothing.
    auto boxed = std::make_shared<FileDialogAnswer>(std::move(answer));
    post_to_main_thread([this, request = std::move(request), boxed] { open_chooser(request, std::move(*boxed)); });
}

void FileDialogs::open_chooser(const FileDialogRequest& request, FileDialogAnswer answer) {
    // Our reference, given up by end_dialog. The chooser owns the answer: should it ever go without a
    // response, the answer goes with it and gives nothing.
    GtkFileChooserNative* chooser = new_chooser(request, parent_);
    g_object_set_data_full(G_OBJECT(chooser), ANSWER_KEY, new FileDialogAnswer(std::move(answer)),
                           [](gpointer data) { delete static_cast<FileDialogAnswer*>(data); });
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), nullptr);
    if (parent_ != nullptr) {
        // Disconnected by GLib when the chooser goes first.
        g_signal_connect_object(parent_, "destroy", G_CALLBACK(on_parent_destroyed), chooser, G_CONNECT_DEFAULT);
    }
    // Kept alive across show: should the chooser answer at once (a portal that fails), end_dialog gives up our
    // reference inside show.
    const GObjectPtr<GtkFileChooserNative> during_show(GTK_FILE_CHOOSER_NATIVE(g_object_ref(chooser)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace relvo::shell

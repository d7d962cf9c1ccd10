#include "shell/file_dialogs.hpp"

#include <future>
#include <memory>

#include "shell/gobject_ptr.hpp"
#include "shell/main_thread.hpp"

namespace relvo::shell {

namespace {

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

struct PendingDialog {
    std::promise<std::optional<std::string>> answer;
};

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

std::optional<std::string> FileDialogs::show(const FileDialogRequest& request) {
    if (scripted_answers_) {
        return next_scripted_answer();
    }
    if (on_main_thread()) {
        // Nobody asks on the window thread today; should it happen, a nested loop keeps the window alive
        // instead of waiting for ourselves.
        const GObjectPtr<GtkFileChooserNative> chooser(new_chooser(request, parent_));
        const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser.get()));
        return chosen_path(chooser.get(), response);
    }
    auto pending = std::make_shared<PendingDialog>();
    auto answer = pending->answer.get_future();
    post_to_main_thread([this, request, pending] {
        GtkFileChooserNative* chooser = new_chooser(request, parent_);
        auto* keep = new std::shared_ptr<PendingDialog>(pending);
        g_signal_connect_data(
            chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                auto& waiting = *static_cast<std::shared_ptr<PendingDialog>*>(data);
                waiting->answer.set_value(chosen_path(GTK_FILE_CHOOSER_NATIVE(dialog), response));
                g_object_unref(dialog);
            }),
            keep, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<PendingDialog>*>(data); },
            G_CONNECT_DEFAULT);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    return answer.get();
}

}  // namespace relvo::shell

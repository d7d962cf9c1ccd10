#include "shell/print_to_file.hpp"

#include <gtk/gtk.h>

#include "shell/gobject_ptr.hpp"

namespace relvo::shell {

namespace {

// The operation prints to the PDF file at `uri`, on A4 paper.
void set_a4_pdf_output(WebKitPrintOperation* operation, const gchar* uri) {
    const GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.get(), "Print to File");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    const GlibPtr<GtkPaperSize, gtk_paper_size_free> paper(gtk_paper_size_new(GTK_PAPER_NAME_A4));
    const GObjectPtr<GtkPageSetup> page_setup(gtk_page_setup_new());
    gtk_page_setup_set_paper_size_and_default_margins(page_setup.get(), paper.get());
    gtk_print_settings_set_paper_size(settings.get(), paper.get());
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_set_page_setup(operation, page_setup.get());
}

}  // namespace

PrintToFile::PrintToFile(std::filesystem::path target) : target_(std::move(target)) {}

void PrintToFile::attach(WebKitWebView* view) {
    g_signal_connect(view, "print", G_CALLBACK(print_requested), this);
}

gboolean PrintToFile::print_requested(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
    auto& printer = *static_cast<PrintToFile*>(self);
    printer.failure_.clear();
    const std::filesystem::path target = std::filesystem::absolute(printer.target_);
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        printer.failure_ = "the path has no file address";
        printer.write_mark();
        return TRUE;
    }
    set_a4_pdf_output(operation, uri);
    g_free(uri);

    // The view lets go of its operation when this handler returns; the print keeps it until it has ended.
    g_object_ref(operation);
    g_signal_connect(operation, "failed", G_CALLBACK(print_failed), self);
    g_signal_connect(operation, "finished", G_CALLBACK(print_finished), self);
    webkit_print_operation_print(operation);
    return TRUE;  // handled: no dialog
}

void PrintToFile::print_failed(WebKitPrintOperation*, GError* error, gpointer self) {
    auto& printer = *static_cast<PrintToFile*>(self);
    printer.failure_ = error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

// The operation reports "finished" after a failure too.
void PrintToFile::print_finished(WebKitPrintOperation* operation, gpointer self) {
    static_cast<PrintToFile*>(self)->write_mark();
    g_idle_add(
        +[](gpointer data) -> gboolean {
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        },
        operation);
}

// Written whole (a temporary file renamed), so that a reader never sees half of it.
void PrintToFile::write_mark() const {
    const std::string mark_path = target_.string() + ".done";
    const std::string text = failure_.empty() ? "finished\n" : "failed: " + failure_ + "\n";
    g_file_set_contents(mark_path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace relvo::shell

// Printing to a file, for the end-to-end program only (the product shows WebKit's print dialog): the page's
// window.print() writes a PDF file on A4 paper with no dialog, and when the print has ended "<path>.done" holds
// "finished" or "failed: <message>" and a line break, so that a test knows when to look. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include <webkit2/webkit2.h>

namespace relvo::shell {

class PrintToFile {
public:
    explicit PrintToFile(std::filesystem::path target);
    PrintToFile(const PrintToFile&) = delete;
    PrintToFile& operator=(const PrintToFile&) = delete;

    // From now on the view's print requests write the file. Must outlive the view's prints.
    void attach(WebKitWebView* view);

private:
    static gboolean print_requested(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
    static void print_failed(WebKitPrintOperation*, GError* error, gpointer self);
    static void print_finished(WebKitPrintOperation* operation, gpointer self);
    void write_mark() const;

    std::filesystem::path target_;
    std::string failure_;  // the failure of the print under way, if any
};

}  // namespace relvo::shell

#include "shell/file_dialogs.hpp"

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "web_view_driver.hpp"

// The back end's dialogs: scripted answers, and the real GTK file chooser shown on the main thread while a
// worker thread waits for it, answered here through the chooser itself.
namespace relvo::shell {
namespace {

using namespace std::chrono_literals;
using test_support::PATIENCE;
using test_support::spin_until;

const FileDialogRequest SAVE_REQUEST{DialogKind::Save, {"JSON", {"json"}}, std::string("Backup 1.json")};
const FileDialogRequest OPEN_REQUEST{DialogKind::Open, {"Intel HEX", {"hex", "ihx"}}, std::nullopt};

TEST(FileDialogs, ScriptedAnswersAreTakenInOrderThenCancel) {
    FileDialogs dialogs(FileDialogPlugin{std::deque<std::string>{"/tmp/a.json", "cancel", "/tmp/b.hex"}});
    EXPECT_EQ(dialogs.show(SAVE_REQUEST), std::optional<std::string>("/tmp/a.json"));
    EXPECT_EQ(dialogs.show(OPEN_REQUEST), std::nullopt);
    EXPECT_EQ(dialogs.show(OPEN_REQUEST), std::optional<std::string>("/tmp/b.hex"));
    EXPECT_EQ(dialogs.show(OPEN_REQUEST), std::nullopt);
    EXPECT_EQ(dialogs.show(SAVE_REQUEST), std::nullopt);
}

GtkWidget* find_chooser_dialog() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            found = GTK_WIDGET(item->data);
        }
    }
    g_list_free(toplevels);
    return found;
}

class NativeFileDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    // Asks on a worker thread and keeps the main loop running until the chooser shows.
    GtkWidget* ask(const FileDialogRequest& request) {
        answer_ = std::async(std::launch::async, [this, request] { return dialogs_.show(request); });
        GtkWidget* dialog = nullptr;
        spin_until([&] { return (dialog = find_chooser_dialog()) != nullptr; }, PATIENCE);
        return dialog;
    }

    std::optional<std::string> answer() {
        spin_until([&] { return answer_.wait_for(0ms) == std::future_status::ready; }, PATIENCE);
        return answer_.get();
    }

    FileDialogs dialogs_{FileDialogPlugin{}};
    std::future<std::optional<std::string>> answer_;
};

TEST_F(NativeFileDialogs, SaveProposesTheNameFiltersAndReturnsTheChosenPath) {
    GtkWidget* dialog = ask(SAVE_REQUEST);
    ASSERT_NE(dialog, nullptr) << "no chooser appeared";
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    gchar* proposed = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(proposed, "Backup 1.json");
    g_free(proposed);
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    ASSERT_EQ(g_slist_length(filters), 1u);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "JSON");
    g_slist_free(filters);
    EXPECT_EQ(answer_.wait_for(0ms), std::future_status::timeout) << "the worker must wait for the dialog";

    char folder_pattern[] = "/tmp/relvo-dialog-XXXXXX";
    const std::string target = std::string(mkdtemp(folder_pattern)) + "/chosen.json";
    gtk_file_chooser_set_filename(chooser, target.c_str());
    gtk_file_chooser_set_current_name(chooser, "chosen.json");
    spin_until([] { return false; }, 200ms);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(answer(), std::optional<std::string>(target));
}

TEST_F(NativeFileDialogs, CancelAnswersNothing) {
    GtkWidget* dialog = ask(OPEN_REQUEST);
    ASSERT_NE(dialog, nullptr) << "no chooser appeared";
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_OPEN);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    EXPECT_EQ(answer(), std::nullopt);
    spin_until([] { return find_chooser_dialog() == nullptr; }, PATIENCE);
    EXPECT_EQ(find_chooser_dialog(), nullptr) << "the chooser stays open";
}

// The dialogs set no title of their own: the chooser shows whatever the desktop gives an untitled one.
TEST_F(NativeFileDialogs, DialogsSetNoTitle) {
    for (const FileDialogRequest& request : {SAVE_REQUEST, OPEN_REQUEST}) {
        GtkWidget* dialog = ask(request);
        ASSERT_NE(dialog, nullptr) << "no chooser appeared";
        const gchar* title = gtk_window_get_title(GTK_WINDOW(dialog));
        EXPECT_TRUE(title == nullptr || *title == '\0') << "title: " << title;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        EXPECT_EQ(answer(), std::nullopt);
        spin_until([] { return find_chooser_dialog() == nullptr; }, 5s);
    }
}

}  // namespace
}  // namespace relvo::shell

#include "shell/file_dialogs.hpp"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "shell/async_file_dialog.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell_app_handle.hpp"
#include "web_view_driver.hpp"

// The back end's dialogs: scripted answers, and the real GTK file chooser, shown on the main thread without
// blocking it and answered here through the chooser itself.
namespace relvo::shell {
namespace {

using namespace std::chrono_literals;
using test_support::PATIENCE;
using test_support::spin_until;

const FileDialogRequest SAVE_REQUEST{DialogKind::Save, {"JSON", {"json"}}, std::string("Backup 1.json")};
const FileDialogRequest OPEN_REQUEST{DialogKind::Open, {"Intel HEX", {"hex", "ihx"}}, std::nullopt};

// Where a dialog's answer lands: nothing until it is given.
using AnswerSlot = std::shared_ptr<std::optional<std::optional<std::string>>>;

FileDialogAnswer answer_into(const AnswerSlot& slot) {
    return FileDialogAnswer([slot](std::optional<std::string> chosen) { slot->emplace(std::move(chosen)); });
}

TEST(FileDialogs, ScriptedAnswersAreGivenAtOnceInOrderThenCancel) {
    FileDialogs dialogs(FileDialogPlugin{std::deque<std::string>{"/tmp/a.json", "cancel", "/tmp/b.hex"}});
    const struct {
        const FileDialogRequest& request;
        std::optional<std::string> chosen;
    } answers[] = {
        {SAVE_REQUEST, "/tmp/a.json"}, {OPEN_REQUEST, std::nullopt}, {OPEN_REQUEST, "/tmp/b.hex"},
        {OPEN_REQUEST, std::nullopt},  {SAVE_REQUEST, std::nullopt},
    };
    for (const auto& expected : answers) {
        auto slot = std::make_shared<std::optional<std::optional<std::string>>>();
        dialogs.show(expected.request, answer_into(slot));
        ASSERT_TRUE(slot->has_value()) << "a scripted dialog is answered before show returns";
        EXPECT_EQ(**slot, expected.chosen);
    }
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

// Picks `target` (in a folder that exists) in a save chooser and accepts it.
void choose(GtkWidget* dialog, const std::string& target, const std::string& name) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_filename(chooser, target.c_str());
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    spin_until([] { return false; }, 200ms);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
}

std::string new_folder() {
    char folder_pattern[] = "/tmp/relvo-dialog-XXXXXX";
    return mkdtemp(folder_pattern);
}

class NativeFileDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    // Asks on the main thread, which must not wait for the dialog, and keeps the main loop running until the
    // chooser shows.
    GtkWidget* ask(const FileDialogRequest& request) {
        answer_ = std::make_shared<std::optional<std::optional<std::string>>>();
        auto slot = answer_;
        dialogs_.show(
            request,
            FileDialogAnswer([slot, window_thread = std::this_thread::get_id()](std::optional<std::string> chosen) {
                EXPECT_EQ(std::this_thread::get_id(), window_thread) << "answered off the window thread";
                slot->emplace(std::move(chosen));
            }));
        GtkWidget* dialog = nullptr;
        spin_until([&] { return (dialog = find_chooser_dialog()) != nullptr; }, PATIENCE);
        return dialog;
    }

    std::optional<std::string> answer() {
        spin_until([&] { return answer_->has_value(); }, PATIENCE);
        return answer_->value_or("no answer");
    }

    FileDialogs dialogs_{FileDialogPlugin{}};
    AnswerSlot answer_;
};

TEST_F(NativeFileDialogs, SaveProposesTheNameFiltersAndAnswersTheChosenPath) {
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

    // The window thread goes on with other work while the chooser is open, and nothing is answered yet.
    bool other_work_ran = false;
    post_to_main_thread([&] { other_work_ran = true; });
    EXPECT_TRUE(spin_until([&] { return other_work_ran; }, PATIENCE));
    EXPECT_FALSE(answer_->has_value()) << "answered before the dialog closed";

    const std::string target = new_folder() + "/chosen.json";
    choose(dialog, target, "chosen.json");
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

// A chooser belongs to its window: when the window goes while the chooser is open, the chooser closes and
// answers nothing, so the task that waits for it goes on.
TEST_F(NativeFileDialogs, AChooserWhoseWindowIsDestroyedClosesAndAnswersNothing) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window);
    dialogs_.set_parent(GTK_WINDOW(window));
    GtkWidget* dialog = ask(OPEN_REQUEST);
    ASSERT_NE(dialog, nullptr) << "no chooser appeared";
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window));

    // In the order the program's window goes.
    dialogs_.set_parent(nullptr);
    gtk_widget_destroy(window);
    EXPECT_EQ(answer(), std::nullopt);
    EXPECT_TRUE(spin_until([] { return find_chooser_dialog() == nullptr; }, PATIENCE)) << "the chooser stays open";
}

// Through the program's application handle: a task of the runtime awaits the chooser that opens on the window
// thread, and the chooser's answer resumes it.
TEST_F(NativeFileDialogs, TheChoosersAnswerResumesTheTaskThatAwaitsIt) {
    auto dialogs = std::make_shared<FileDialogs>(FileDialogPlugin{});
    ShellAppHandle app(std::make_shared<EventPump>(), dialogs, err(std::string("none")));
    auto task = boost::asio::co_spawn(
        app.runtime().executor(),
        [&app]() -> boost::asio::awaitable<std::optional<std::string>> {
            co_return co_await async_show_file_dialog(app, SAVE_REQUEST);
        },
        boost::asio::use_future);

    GtkWidget* dialog = nullptr;
    ASSERT_TRUE(spin_until([&] { return (dialog = find_chooser_dialog()) != nullptr; }, PATIENCE))
        << "no chooser appeared";
    EXPECT_EQ(task.wait_for(0ms), std::future_status::timeout) << "resumed before the dialog closed";
    const std::string target = new_folder() + "/task.json";
    choose(dialog, target, "task.json");
    ASSERT_TRUE(spin_until([&] { return task.wait_for(0ms) == std::future_status::ready; }, PATIENCE));
    EXPECT_EQ(task.get(), std::optional<std::string>(target));
}

}  // namespace
}  // namespace relvo::shell

#include "app/dispatcher.hpp"

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/program_context.hpp"
#include "firmware/flash_cancel.hpp"
#include "serial/serial_state.hpp"
#include "shell/shell_app_handle.hpp"
#include "shell/shell_window.hpp"
#include "shell/web_view_driver.hpp"
#include "support/temp_dir.hpp"

// The page's calls as the program carries them: the real window and page bridge, the dispatcher behind them and
// the bridge's own responder, on a virtual display. A name outside the commands, and bodies that throw.
namespace relvo::app {
namespace {

using shell::test_support::eval_async;
using shell::test_support::PATIENCE;
using shell::test_support::spin_until;

// The program's application handle, except that memory runs out whenever a body asks for the data folder: a body
// that throws, as no body should.
class AppOutOfMemory final : public shell::AppHandle {
public:
    explicit AppOutOfMemory(std::shared_ptr<shell::AppHandle> program) : program_(std::move(program)) {}

    void emit(std::string_view event, std::string payload_json) override {
        program_->emit(event, std::move(payload_json));
    }
    void show_file_dialog(shell::FileDialogRequest request, shell::FileDialogAnswer answer) override {
        program_->show_file_dialog(std::move(request), std::move(answer));
    }
    Result<std::filesystem::path, std::string> app_data_dir() const override { throw std::bad_alloc(); }
    runtime::Runtime& runtime() override { return program_->runtime(); }

private:
    std::shared_ptr<shell::AppHandle> program_;
};

class PageCalls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    void SetUp() override {
        auto events = std::make_shared<shell::EventPump>();
        auto dialogs = std::make_shared<shell::FileDialogs>(shell::FileDialogPlugin{});
        auto program = std::make_shared<shell::ShellAppHandle>(events, dialogs, temp_.path());
        auto states = std::make_shared<shell::StateRegistry>();
        states->manage(std::make_shared<serial::SerialState>());
        states->manage(std::make_shared<firmware::FlashCancel>());
        auto app = std::make_shared<AppOutOfMemory>(program);
        shell::ShellParts parts{.handler = dispatch_command,
                                .states = states,
                                .app = app,
                                .events = events,
                                .dialogs = dialogs,
                                .opener = std::nullopt,
                                .web_data_dir = temp_ / "webview",
                                .web_cache_dir = temp_ / "cache"};
        window_ = std::make_unique<shell::ShellWindow>(context_, shell::ShellOptions{}, std::move(parts));
        window_->show_and_load();
        ASSERT_TRUE(spin_until([&] { return call("return typeof __shell") == R"({"ok":"object"})"; }, PATIENCE))
            << "the page's bridge did not stand";
    }

    std::string call(const std::string& body) { return eval_async(window_->view(), body); }

    test_support::TempDir temp_;
    shell::AppContext context_ = build_app_context();
    std::unique_ptr<shell::ShellWindow> window_;
};

std::string internal_rejection(const std::string& command) {
    const std::string message = "command " + command + " failed: std::bad_alloc";
    return R"({"rejected":{"code":"internal","message":")" + message + R"(","values":{"detail":")" + message + "\"}}}";
}

TEST_F(PageCalls, ANameOutsideTheCommandsIsRejectedByTheShell) {
    for (const std::string name : {"Ping", "ping ", "list-ports"}) {
        EXPECT_EQ(call("return await __shell.invoke('" + name + "', {})"),
                  R"({"rejected":"Command )" + name + R"( not found"})");
    }
}

// A body that throws ends only its own call, on the window thread as in a task, and the window goes on serving.
TEST_F(PageCalls, ABodyThatThrowsRejectsItsCallWithTheInternalError) {
    EXPECT_EQ(call("return await __shell.invoke('load_config', {name: 'a'})"), internal_rejection("load_config"));
    EXPECT_EQ(call("return await __shell.invoke('list_configs', {})"), internal_rejection("list_configs"));
    EXPECT_EQ(call("return await __shell.invoke('export_config', {name: 'a'})"), internal_rejection("export_config"));
    EXPECT_EQ(call("return (await __shell.invoke('list_presets', {})).length > 0"), R"({"ok":true})");
    EXPECT_EQ(call("return await __shell.invoke('cancel_flash', {})"), R"({"ok":null})");
}

}  // namespace
}  // namespace relvo::app

#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "firmware/flash_cancel.hpp"
#include "protocol/stored_config.hpp"
#include "serial/serial_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/recording_app.hpp"
#include "support/sim_module.hpp"
#include "support/temp_dir.hpp"

// The four commands that ask for a file, called through the dispatcher on a runtime of one worker (what a
// one-processor machine has) while the module link is open. A dialog that a person keeps open must not hold
// that worker: the module's lines still reach the page and other commands are answered meanwhile, and once
// the dialog is answered the command finishes.
namespace relvo::app {
namespace {

using namespace std::chrono_literals;

using test_support::AnswerSlot;

class DialogCommands : public ::testing::Test {
protected:
    DialogCommands() {
        states_->manage(serial_);
        states_->manage(std::make_shared<firmware::FlashCancel>());
        app_.set_app_data_dir(temp_.path());
    }

    void SetUp() override {
        ASSERT_EQ(app_.runtime().worker_count(), 1u);
        ASSERT_EQ(answer_of("connect", R"({"port":")" + module_.port_path() + R"("})"), "resolve null");
        // The module's answer to "Q" ends with its watchdog line.
        ASSERT_TRUE(app_.wait_for_event("module://watchdog", 5s).has_value());
    }

    void TearDown() override {
        EXPECT_EQ(answer_of("disconnect"), "resolve null");
        app_.wait_for_event("serial://disconnected", 5s);
    }

    std::shared_ptr<AnswerSlot> call(const std::string& command, const std::string& args_json = "{}") {
        auto dispatched = test_support::dispatch_call(command, args_json, app_.handle(), states_);
        EXPECT_TRUE(dispatched.taken) << command;
        return dispatched.answers;
    }

    std::string answer_of(const std::string& command, const std::string& args_json = "{}") {
        return call(command, args_json)->wait();
    }

    // While dialogs are open: a line of the module reaches the page as its event, and another command that
    // needs the runtime is answered.
    void expect_the_runtime_free(const char* while_open) {
        ++inputs_;
        module_.send_line("I" + test_support::sim_nibbles(&inputs_, 1));
        EXPECT_TRUE(app_.wait_for_event("module://inputs", 5s, std::to_string(inputs_)).has_value())
            << "no event while the dialog of " << while_open << " was open";
        EXPECT_EQ(answer_of("connected_port"), R"(resolve ")" + module_.port_path() + R"(")") << while_open;
    }

    test_support::RecordingApp app_{1};  // first, so it goes last: its worker may still run the tasks
    test_support::SimModule module_;
    test_support::TempDir temp_;
    std::shared_ptr<serial::SerialState> serial_ = std::make_shared<serial::SerialState>();
    std::shared_ptr<shell::StateRegistry> states_ = std::make_shared<shell::StateRegistry>();
    std::uint8_t inputs_ = 0;
};

TEST_F(DialogCommands, WhileADialogIsOpenTheModulesLinesReachThePageAndTheCommandEndsWithItsAnswer) {
    protocol::StoredConfig hall;
    hall.module_name = "Hall";
    const std::string config = protocol::stored_config_to_json(hall);
    ASSERT_EQ(answer_of("save_config", R"({"name":"Hall","config":)" + config + "}"), "resolve null");
    std::ofstream(temp_ / "in.json") << config;

    const struct {
        const char* command;
        std::string args;
        std::optional<std::string> chosen;
        std::string answer;
    } cases[] = {
        {"import_config", "{}", (temp_ / "in.json").string(), "resolve " + config},
        {"import_legacy_config", "{}", std::nullopt, "resolve null"},
        {"export_config", R"({"name":"Hall"})", (temp_ / "out.json").string(), "resolve null"},
        {"flash_firmware", "{}", std::nullopt, "resolve false"},
    };
    for (const auto& command : cases) {
        app_.hold_next_dialog();
        auto asking = call(command.command, command.args);
        ASSERT_TRUE(app_.wait_for_held_dialogs(1, 5s)) << command.command << " showed no dialog";
        expect_the_runtime_free(command.command);
        EXPECT_EQ(asking->count(), 0u) << command.command << " answered before its dialog closed";

        EXPECT_TRUE(app_.answer_held_dialog(command.chosen));
        EXPECT_EQ(asking->wait(), command.answer) << command.command;
        EXPECT_EQ(app_.held_dialog_count(), 0u);
    }
    std::ifstream exported(temp_ / "out.json");
    const std::string exported_text(std::istreambuf_iterator<char>(exported), {});
    const auto exported_config = protocol::stored_config_from_json_text(exported_text);
    ASSERT_TRUE(exported_config.ok()) << exported_text;
    EXPECT_EQ(exported_config.value(), hall);
    // The link was never touched: a closed firmware dialog leaves it open.
    EXPECT_EQ(answer_of("connected_port"), R"(resolve ")" + module_.port_path() + R"(")");
}

// Nothing keeps two dialogs from being open at once, and on one worker neither waits for the other.
TEST_F(DialogCommands, TwoDialogsOpenAtOnceOnOneWorkerAreAnsweredInTurn) {
    app_.hold_next_dialog();
    app_.hold_next_dialog();
    auto first = call("import_config");
    auto second = call("flash_firmware");
    ASSERT_TRUE(app_.wait_for_held_dialogs(2, 5s)) << "the second dialog never opened";
    expect_the_runtime_free("two commands");

    EXPECT_TRUE(app_.answer_held_dialog(std::nullopt));
    EXPECT_TRUE(app_.answer_held_dialog(std::nullopt));
    EXPECT_EQ(first->wait(), "resolve null");
    EXPECT_EQ(second->wait(), "resolve false");
}

}  // namespace
}  // namespace relvo::app

/*
 * Drives the firmware commands through the test dispatcher against a recording app and a simulated
 * module, and checks the answer each command gives. Before any call, the fixture registers one
 * serial state and one flash-cancel flag in the state registry that every dispatch is handed. call
 * dispatches and returns the answer slot without waiting, while answer_of blocks until the answer
 * comes and checks that it came exactly once. The cancel test relies on that split: it starts an
 * upload with call, waits until the simulated boot loader has seen probes, then cancels.
 */
#include "app/firmware_arms.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "firmware/flash_cancel.hpp"
#include "serial/serial_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/recording_app.hpp"
#include "support/sim_boot_loader.hpp"
#include "support/sim_module.hpp"

namespace relvo::app {
namespace {

using namespace std::chrono_literals;

using test_support::AnswerSlot;

class FirmwareArms : public ::testing::Test {
protected:
    FirmwareArms() {
        // Both states are registered before any dispatch because the registry is what each call
        // receives; the tests then read cancel_ directly to see what a command changed.
        states_->manage(serial_);
        states_->manage(cancel_);
    }

    // Returns as soon as the dispatcher has taken the command, so a test can act while the command
    // is still running; a command the dispatcher did not take fails the test here.
    std::shared_ptr<AnswerSlot> call(const std::string& command, const std::string& args_json = "{}") {
        auto dispatched = test_support::dispatch_call(command, args_json, app_.handle(), states_);
        EXPECT_TRUE(dispatched.taken) << command;
        return dispatched.answers;
    }

    std::string answer_of(const std::string& command, const std::string& args_json = "{}") {
        auto slot = call(command, args_json);
        std::string answer = slot->wait();
        // The count is checked after the wait, so a second answer already posted to the same slot
        // fails the test.
        EXPECT_EQ(slot->count(), 1u) << command;
        return answer;
    }

    test_support::RecordingApp app_{4};
    test_support::SimModule module_;
    std::shared_ptr<serial::SerialState> serial_ = std::make_shared<serial::SerialState>();
    std::shared_ptr<firmware::FlashCancel> cancel_ = std::make_shared<firmware::FlashCancel>();
    std::shared_ptr<shell::StateRegistry> states_ = std::make_shared<shell::StateRegistry>();
};

TEST_F(FirmwareArms, CancelFlashAnswersNullSetsTheFlagAndIgnoresArguments) {
    EXPECT_EQ(answer_of("cancel_flash"), "resolve null");
    EXPECT_TRUE(cancel_->cancelled.load());
    // A port and cancel:false still leave the flag set, so the command does not read its
    // arguments.
    EXPECT_EQ(answer_of("cancel_flash", R"({"port":"x","cancel":false})"), "resolve null");
    EXPECT_TRUE(cancel_->cancelled.load());
}

TEST_F(FirmwareArms, FlashFirmwareWithoutALinkIsRejectedWithThePayload) {
    EXPECT_EQ(answer_of("flash_firmware", R"({"port":"/dev/null"})"),
              R"(reject {"code":"not_connected","message":"not connected"})");
    EXPECT_TRUE(app_.dialog_requests().empty());
}

TEST_F(FirmwareArms, FlashFirmwareAnswersFalseForAClosedDialog) {
    ASSERT_EQ(answer_of("connect", R"({"port":")" + module_.port_path() + R"("})"), "resolve null");
    // A nullopt answer stands for a closed dialog; the link survives it, since connected_port
    // still names the module's port afterwards.
    app_.push_dialog_answer(std::nullopt);
    EXPECT_EQ(answer_of("flash_firmware"), "resolve false");
    EXPECT_EQ(answer_of("connected_port"), R"(resolve ")" + module_.port_path() + R"(")");
}

TEST_F(FirmwareArms, CancelFlashIsAnsweredAtOnceWhileAnUploadRunsAndEndsIt) {
    test_support::BootLoaderScript never_ready;
    // With every probe ignored, the upload stays waiting on the boot loader, so the firmware path
    // pushed below is never opened.
    never_ready.ignored_probes = test_support::BootLoaderScript::NEVER_READY;
    test_support::SimBootLoader boot_loader(module_, never_ready);
    ASSERT_EQ(answer_of("connect", R"({"port":")" + module_.port_path() + R"("})"), "resolve null");
    ASSERT_TRUE(app_.wait_for_event("module://watchdog", 2s).has_value());
    app_.push_dialog_answer("/nonexistent/firmware.hex");  // never read: the boot loader never answers

    auto upload = call("flash_firmware");
    // Two probes seen show the upload is under way and still waiting, so the cancel that follows
    // lands in the middle of it.
    ASSERT_TRUE(boot_loader.wait_for_probes(2, 5s));
    EXPECT_EQ(upload->count(), 0u);
    auto cancel = call("cancel_flash");
    EXPECT_EQ(cancel->count(), 1u);  // answered before dispatch_command returned
    EXPECT_EQ(cancel->wait(0ms), "resolve null");
    // The running upload ends with the flash_cancelled rejection once the flag has been set.
    EXPECT_EQ(upload->wait(), R"(reject {"code":"flash_cancelled","message":"cancelled by user"})");
}

}  // namespace
}  // namespace relvo::app

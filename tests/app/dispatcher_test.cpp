/*
 * Tests the command dispatcher through dispatch_call: which names it takes, how it rejects
 * ill-shaped arguments, what the link commands answer with no module connected, which commands are
 * answered before dispatch returns and which later as tasks, and how an exception from a body
 * becomes one rejection. Shell bundles a RecordingApp and a StateRegistry holding a SerialState,
 * and its answer_of checks that each call is answered exactly once.
 */
#include "app/dispatcher.hpp"

#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "serial/serial_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/recording_app.hpp"

using namespace std::chrono_literals;
using relvo::test_support::DispatchedCall;
using relvo::test_support::RecordingApp;

namespace {

// recording owns the app and app refers to it, so recording must stay declared first, because
// members are initialized in order. Aggregate initialization with a test's own app replaces the
// default one.
struct Shell {
    // The application the calls see; a test may give one of its own.
    std::unique_ptr<RecordingApp> recording = std::make_unique<RecordingApp>(2);
    RecordingApp& app = *recording;
    // Only a SerialState is registered.
    std::shared_ptr<relvo::shell::StateRegistry> states = [] {
        auto registry = std::make_shared<relvo::shell::StateRegistry>();
        registry->manage(std::make_shared<relvo::serial::SerialState>());
        return registry;
    }();

    // Dispatches the call; gives whether it was taken and its answers.
    DispatchedCall call(const std::string& command, const std::string& args_json = "{}") {
        return relvo::test_support::dispatch_call(command, args_json, app.handle(), states);
    }

    // The short sleep after the first answer gives a second answer time to arrive, so the count
    // check can catch a command answered twice.
    std::string answer_of(const std::string& command, const std::string& args_json = "{}") {
        auto [taken, responder] = call(command, args_json);
        EXPECT_TRUE(taken) << command;
        auto answer = responder->wait();
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(responder->count(), 1u) << command;  // exactly once
        return answer;
    }
};

// Memory runs out whenever a body asks for the data folder: a body that throws, as no body should.
class AppOutOfMemory : public RecordingApp {
public:
    AppOutOfMemory() : RecordingApp(2) {}
    // Every body that asks for the data folder meets the throw.
    relvo::Result<std::filesystem::path, std::string> app_data_dir() const override { throw std::bad_alloc(); }
};

// The rejection of the link commands when no port is open; it carries no values field.
const std::string NOT_CONNECTED = R"(reject {"code":"not_connected","message":"not connected"})";

// Argument errors are rejected as one plain JSON string, not an object, with the key, the command
// and the reason in its text.
std::string rejection(const std::string& key, const std::string& command, const std::string& reason) {
    return "reject \"invalid args `" + key + "` for command `" + command + "`: " + reason + "\"";
}

}  // namespace

// Names must match exactly, so case, surrounding spaces, prefixes, extensions, a trailing newline
// and a hyphen in place of the underscore all go untaken, and no answer is sent for them.
TEST(DispatchCommand, OnlyTheExactNamesAreTaken) {
    Shell shell;
    for (const std::string name : {"Ping", "PING", "ping ", " ping", "pin", "pingx", "", "connect\n", "list-ports"}) {
        auto [taken, responder] = shell.call(name);
        EXPECT_FALSE(taken) << '"' << name << '"';
        EXPECT_EQ(responder->count(), 0u) << '"' << name << '"';
    }
}

TEST(DispatchCommand, ArgumentsThatAreMissingOrIllShapedAreRejectedAsPlainText) {
    Shell shell;
    // Seven channels give a length error; the eighth, added below, has t1 value 256, one past what
    // u8 holds, so the length passes and the value fails.
    std::string channels_of_7 = "[";
    for (int i = 0; i < 7; ++i) {
        channels_of_7 +=
            std::string(i ? "," : "") +
            R"({"func":"null","inputs":0,"t1":{"value":0,"base":"s"},"t2":{"value":0,"base":"s"},"negate":0})";
    }
    channels_of_7 += "]";
    std::string channels_of_8 = channels_of_7;
    // Drops the closing bracket so that the eighth channel can be appended inside the array.
    channels_of_8.pop_back();
    channels_of_8 +=
        R"(,{"func":"null","inputs":0,"t1":{"value":256,"base":"s"},"t2":{"value":0,"base":"s"},"negate":0}])";
    const std::string dirty_of_8 = "[true,false,false,false,false,false,false,false]";
    struct Case {
        std::string command;
        std::string args;
        std::string answer;
    };
    // An array in place of the object counts as a missing key, not as a wrong type.
    const std::vector<Case> cases = {
        {"connect", "{}", rejection("port", "connect", "command connect missing required key port")},
        {"connect", R"({"port":5})", rejection("port", "connect", "invalid type: integer `5`, expected a string")},
        {"connect", "[]", rejection("port", "connect", "command connect missing required key port")},
        {"write_name", R"({"port":"x"})",
         rejection("name", "write_name", "command write_name missing required key name")},
        {"write_watchdog", R"({"watchdog":"x"})",
         rejection("watchdog", "write_watchdog", R"(invalid type: string \"x\", expected struct Watchdog)")},
        {"write_channels", R"({"dirty":)" + dirty_of_8 + "}",
         rejection("channels", "write_channels", "command write_channels missing required key channels")},
        {"write_channels", R"({"channels":)" + channels_of_7 + R"(,"dirty":)" + dirty_of_8 + "}",
         rejection("channels", "write_channels", "invalid length 7, expected an array of length 8")},
        {"write_channels", R"({"channels":)" + channels_of_8 + R"(,"dirty":)" + dirty_of_8 + "}",
         rejection("channels", "write_channels", "invalid value: integer `256`, expected u8")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell.answer_of(c.command, c.args), c.answer) << c.command << " " << c.args;
    }
}

// With no port open, connected_port resolves null and all other link commands reject as not
// connected. connect to a path that does not exist gives the system error in the message, again as
// detail, and names the port.
TEST(DispatchCommand, ModuleLinkCommandsWithoutAPort) {
    Shell shell;
    const std::string watchdog = R"({"watchdog":{"timeout_tenths":5,"outputs":1}})";
    struct Case {
        std::string command;
        std::string args;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"connected_port", "{}", "resolve null"},
        {"disconnect", "{}", NOT_CONNECTED},
        {"ping", "{}", NOT_CONNECTED},
        {"ping", R"({"state":1,"serial":"x","app":null})", NOT_CONNECTED},  // values the shell supplies are ignored
        {"query", "{}", NOT_CONNECTED},
        {"read_inputs", "{}", NOT_CONNECTED},
        {"read_outputs", "{}", NOT_CONNECTED},
        {"write_name", R"({"name":"Halle"})", NOT_CONNECTED},
        {"write_watchdog", watchdog, NOT_CONNECTED},
        {"connect", R"({"port":"/dev/relvo-missing"})",
         R"json(reject {"code":"could_not_open","message":"could not open /dev/relvo-missing: No such file or directory (os error 2)","values":{"detail":"No such file or directory (os error 2)","port":"/dev/relvo-missing"}})json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell.answer_of(c.command, c.args), c.answer) << c.command << " " << c.args;
    }
}

// list_ports runs on the calling thread, so its answer is there when dispatch returns, and
// first_answer reads it with no wait.
TEST(DispatchCommand, ListPortsIsAnsweredBeforeDispatchReturns) {
    Shell shell;
    auto [taken, responder] = shell.call("list_ports", R"({"ignored":true})");
    ASSERT_TRUE(taken);
    ASSERT_EQ(responder->count(), 1u);  // ran on the calling thread
    const auto answer = responder->first_answer(0ms);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("resolve [")) << *answer;
}

// An exception from a body is a bug, yet it ends only its own call: the call is rejected with the internal error,
// the same whether the body ran at once on the calling thread or as a task, and the next call is served.
TEST(DispatchCommand, AnExceptionFromABodyRejectsOnlyItsCall) {
    Shell shell{std::make_unique<AppOutOfMemory>()};
    // The message joins the command name and the exception's text, and appears twice, as message
    // and as detail.
    const auto internal = [](const std::string& command) {
        const std::string message = "command " + command + " failed: std::bad_alloc";
        return R"(reject {"code":"internal","message":")" + message + R"(","values":{"detail":")" + message + "\"}}";
    };
    struct Case {
        std::string command;
        std::string args;
        bool at_once;
    };
    const std::vector<Case> cases = {
        {"list_configs", "{}", true},
        {"load_config", R"({"name":"a"})", true},
        {"delete_config", R"({"name":"a"})", true},
        {"export_config", R"({"name":"a"})", false},
    };
    for (const auto& c : cases) {
        auto [taken, responder] = shell.call(c.command, c.args);
        ASSERT_TRUE(taken) << c.command;
        // Only the bodies that run on the calling thread are checked for an answer before dispatch
        // returns; export_config runs as a task.
        if (c.at_once) {
            EXPECT_EQ(responder->count(), 1u) << c.command << " was not answered before dispatch returned";
        }
        EXPECT_EQ(responder->wait(), internal(c.command));
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(responder->count(), 1u) << c.command;
    }
    // A later command is still served after the failed ones.
    EXPECT_TRUE(shell.answer_of("list_presets").starts_with("resolve [{")) << "the next call is served";
}

TEST(DispatchCommand, TaskCommandsReturnAtOnceAndAnswerLater) {
    Shell shell;
    // write_channels without a port still emits its first progress event, then fails at the first send.
    std::string channels = "[";
    for (int i = 0; i < 8; ++i) {
        channels +=
            std::string(i ? "," : "") +
            R"({"func":"direct","inputs":1,"t1":{"value":0,"base":"ms"},"t2":{"value":0,"base":"ms"},"negate":0})";
    }
    channels += "]";
    auto [taken, responder] =
        shell.call("write_channels",
                   R"({"channels":)" + channels + R"(,"dirty":[false,true,false,false,false,false,false,false]})");
    ASSERT_TRUE(taken);
    EXPECT_EQ(responder->wait(), NOT_CONNECTED);
    // Only channel 1 is dirty, so the one progress event names index 1 before the send fails.
    EXPECT_EQ(shell.app.payloads_of("module://write-progress"),
              std::vector<std::string>{R"({"kind":"writing","index":1})"});
}

/*
 * Tests the configuration store commands as the dispatcher answers them: saving, loading, listing,
 * matching, deleting, presets, and the dialog commands export and import. Each call goes through
 * dispatch_call with a RecordingApp whose data folder is a temporary directory, so stored files
 * land under temp/configs, and dialogs are answered from a queue filled beforehand with
 * push_dialog_answer. Answers are compared as the text the page receives, "resolve <json>" or
 * "reject <json>". Later cases cover argument errors, sparse files too large to read and a
 * symbolic link that points to itself.
 */
#include "app/config_store_arms.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "protocol/stored_config.hpp"
#include "support/dispatch_call.hpp"
#include "support/large_files.hpp"
#include "support/recording_app.hpp"
#include "support/temp_dir.hpp"

namespace relvo::app {
namespace {

using namespace std::chrono_literals;

class ConfigStoreArms : public ::testing::Test {
protected:
    test_support::TempDir temp;
    test_support::RecordingApp app{2};
    std::filesystem::path configs = temp / "configs";

    void SetUp() override { app.set_app_data_dir(temp.path()); }

    // Each call gets a fresh, empty StateRegistry, so only the files on disk carry over between
    // calls. The command must be taken and answered exactly once, and its answer is returned after
    // waiting for it.
    std::string call(const std::string& command, const std::string& args_json = "{}") {
        auto dispatched =
            test_support::dispatch_call(command, args_json, app.handle(), std::make_shared<shell::StateRegistry>());
        EXPECT_TRUE(dispatched.taken) << command;
        std::string answer = dispatched.answers->wait();
        EXPECT_EQ(dispatched.answers->count(), 1u) << command;
        return answer;
    }
};

// Only the time bases of both timers of every channel are set to seconds; with the default name,
// this is the JSON that load_preset "default" answers with, as Presets checks.
std::string default_config_json(std::string_view module_name = "Default") {
    protocol::StoredConfig config;
    config.module_name = std::string(module_name);
    for (auto& channel : config.channels) {
        channel.t1.base = protocol::TimeBase::S;
        channel.t2.base = protocol::TimeBase::S;
    }
    return protocol::stored_config_to_json(config);
}

// Cuts from the first '[' to the last ']', so it yields the channels array only while those are
// the first and last brackets of the text, as with the names used here.
std::string channels_json_of(const std::string& config_json) {
    const auto begin = config_json.find('[');
    return config_json.substr(begin, config_json.rfind(']') - begin + 1);
}

TEST_F(ConfigStoreArms, StoreCommandsAnswerTheirJson) {
    const std::string config = default_config_json("Werk");
    // The name is sent with spaces around it and later found as "Werk", so saving trims it.
    EXPECT_EQ(call("save_config", R"({"name":" Werk ","config":)" + config + "}"), "resolve null");
    EXPECT_EQ(call("load_config", R"({"name":"Werk"})"), "resolve " + config);
    // Extra keys are ignored, and saved_at_ms varies, so only the start of the listing is
    // compared.
    const std::string listed = call("list_configs", R"({"ignored":1})");
    EXPECT_TRUE(listed.starts_with(R"(resolve [{"name":"Werk","saved_at_ms":)")) << listed;
    // Matching by channels and a zero watchdog names "Default" beside the saved "Werk".
    EXPECT_EQ(call("find_matching_configs",
                   R"({"channels":)" + channels_json_of(config) + R"(,"watchdog":{"timeout_tenths":0,"outputs":0}})"),
              R"(resolve ["Default","Werk"])");
    EXPECT_EQ(call("delete_config", R"({"name":"Werk"})"), "resolve null");
    EXPECT_EQ(call("list_configs"), "resolve []");
    // Once deleted, the configuration is rejected with a code, a message and the name as a value.
    EXPECT_EQ(call("load_config", R"({"name":"Werk"})"),
              R"(reject {"code":"config_not_found","message":"config \"Werk\" not found","values":{"name":"Werk"}})");
}

// Every case is rejected before its body runs, so the configs folder is never created and no
// dialog is asked for; the rejection names the first bad key.
TEST_F(ConfigStoreArms, ArgumentsAreReadBeforeTheBodyRuns) {
    struct Case {
        std::string command;
        std::string args;
        std::string answer;
    };
    std::string with_numeric_name = default_config_json();
    // Replaces the quoted default name, nine characters with its quotes, by the number 5, so
    // module_name has the wrong type.
    with_numeric_name.replace(with_numeric_name.find(R"("Default")"), 9, "5");
    const Case cases[] = {
        {"save_config", R"({"config":{}})",
         R"(reject "invalid args `name` for command `save_config`: command save_config missing required key name")"},
        {"save_config", R"({"name":"x"})",
         R"(reject "invalid args `config` for command `save_config`: command save_config missing required key config")"},
        {"save_config", R"({"name":"x","config":)" + with_numeric_name + "}",
         R"(reject "invalid args `config` for command `save_config`: invalid type: integer `5`, expected a string")"},
        {"load_config", R"({"name":3})",
         R"(reject "invalid args `name` for command `load_config`: invalid type: integer `3`, expected a string")"},
        {"delete_config", "{}",
         R"(reject "invalid args `name` for command `delete_config`: command delete_config missing required key name")"},
        {"load_preset", "{}",
         R"(reject "invalid args `name` for command `load_preset`: command load_preset missing required key name")"},
        {"find_matching_configs", R"({"watchdog":[0,0]})",
         R"(reject "invalid args `channels` for command `find_matching_configs`: command find_matching_configs missing required key channels")"},
        {"export_config", "{}",
         R"(reject "invalid args `name` for command `export_config`: command export_config missing required key name")"},
    };
    for (const auto& argument_case : cases) {
        EXPECT_EQ(call(argument_case.command, argument_case.args), argument_case.answer) << argument_case.args;
    }
    EXPECT_FALSE(std::filesystem::exists(configs));  // nothing was saved
    EXPECT_TRUE(app.dialog_requests().empty());
}

// list_presets ignores its arguments, and preset names match exactly, so "Default", the label, is
// not found as a name.
TEST_F(ConfigStoreArms, Presets) {
    EXPECT_EQ(call("list_presets", R"({"name":"ignored"})"),
              R"(resolve [{"name":"default","label":"Default"},{"name":"all-direct","label":"All Direct"},)"
              R"({"name":"timed-demo","label":"8 Down Demo"}])");
    EXPECT_EQ(call("load_preset", R"({"name":"default"})"), "resolve " + default_config_json());
    EXPECT_EQ(
        call("load_preset", R"({"name":"Default"})"),
        R"(reject {"code":"preset_not_found","message":"preset \"Default\" not found","values":{"name":"Default"}})");
}

// Export and import take their file from the queued dialog answers, one answer per dialog.
TEST_F(ConfigStoreArms, TransferCommandsRunAsTasks) {
    const std::string config = default_config_json("Hall");
    ASSERT_EQ(call("save_config", R"({"name":"Hall","config":)" + config + "}"), "resolve null");
    const auto target = temp / "out.json";
    app.push_dialog_answer(target.string());
    EXPECT_EQ(call("export_config", R"({"name":"Hall"})"), "resolve null");
    EXPECT_TRUE(std::filesystem::exists(target));

    app.push_dialog_answer(target.string());
    EXPECT_EQ(call("import_config"), "resolve " + config);
    // A cancelled dialog resolves the import with null rather than an error.
    app.push_dialog_answer(std::nullopt);
    EXPECT_EQ(call("import_config"), "resolve null");

    // A twelve-byte file is too short for a legacy configuration, and the rejection gives both the
    // expected and the actual size.
    std::ofstream(temp / "short.cfg") << "twelve bytes";
    app.push_dialog_answer((temp / "short.cfg").string());
    const std::string legacy = call("import_legacy_config");
    EXPECT_TRUE(legacy.starts_with(R"(reject {"code":"internal","message":"io error on )")) << legacy;
    EXPECT_NE(legacy.find(R"(expected 985 bytes, got 12"}})"), std::string::npos) << legacy;
}

// The rejection of a file error as the page gets it: code "internal", the message as its detail.
std::string internal_rejection(const std::string& message) {
    // The message is pasted in unescaped, so this only fits messages without quotes or
    // backslashes.
    return R"(reject {"code":"internal","message":")" + message + R"(","values":{"detail":")" + message + R"("}})";
}

// Sparse files of 2 GiB and 100 GiB among the stored configurations and in the import dialog: every command
// answers at once and takes no memory; loading or importing one is an I/O error with the system's text for
// that case, the listing names them, the matching passes over them.
TEST_F(ConfigStoreArms, FilesFarTooLargeAreAnsweredAtOnce) {
    const std::string config = default_config_json("Werk");
    ASSERT_EQ(call("save_config", R"({"name":"Werk","config":)" + config + "}"), "resolve null");
    test_support::make_sparse_file(configs / "big.json", 2 * test_support::GIBIBYTE);
    test_support::make_sparse_file(configs / "huge.json", 100 * test_support::GIBIBYTE);
    // The system's text for a file too large, which each load and import must end with.
    const std::string too_large = ": File too large (os error 27)";
    // Peak memory and time are taken before any call, so reading either file would show up as time
    // or memory past the margins checked at the end.
    const std::uint64_t peak_before = test_support::peak_memory();
    const auto started = std::chrono::steady_clock::now();

    for (const char* name : {"big", "huge"}) {
        EXPECT_EQ(call("load_config", R"({"name":")" + std::string(name) + R"("})"),
                  internal_rejection("io error on " + (configs / (std::string(name) + ".json")).string() + too_large));
    }
    const std::string listed = call("list_configs");
    for (const char* name : {"Werk", "big", "huge"}) {
        EXPECT_NE(listed.find(R"({"name":")" + std::string(name) + R"(",)"), std::string::npos) << listed;
    }
    EXPECT_EQ(call("find_matching_configs",
                   R"({"channels":)" + channels_json_of(config) + R"(,"watchdog":{"timeout_tenths":0,"outputs":0}})"),
              R"(resolve ["Default","Werk"])");
    // The import is pointed at one of the stored sparse files through the dialog.
    app.push_dialog_answer((configs / "huge.json").string());
    EXPECT_EQ(call("import_config"), internal_rejection("io error on " + (configs / "huge.json").string() + too_large));

    // Two seconds bound all the calls together.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_LT(test_support::peak_memory() - peak_before, test_support::FLAT_MEMORY_MARGIN) << "a file was read";
}

// A link that leads to itself is listed, but it is no missing configuration: loading it tells what is wrong.
TEST_F(ConfigStoreArms, ALinkLoopIsAnIoErrorNotAMissingConfiguration) {
    // The folder is made here because no save came first.
    std::filesystem::create_directories(configs);
    // A relative link named loop.json that points at loop.json, so resolving it never ends.
    ASSERT_EQ(::symlink("loop.json", (configs / "loop.json").c_str()), 0);
    EXPECT_TRUE(call("list_configs").starts_with(R"(resolve [{"name":"loop",)"));
    EXPECT_EQ(call("load_config", R"({"name":"loop"})"),
              internal_rejection("io error on " + (configs / "loop.json").string() +
                                 ": Too many levels of symbolic links (os error 40)"));
}

}  // namespace
}  // namespace relvo::app

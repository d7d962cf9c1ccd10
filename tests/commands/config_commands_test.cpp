/*
 * Checks the list, save, load and delete config commands against a RecordingApp whose app data
 * directory lies in a temporary directory. The fixture points the app at data_dir before each
 * test, and the store's files are expected under its configs subdirectory. The tests follow a full
 * save, list, load and delete round trip, and check that store errors keep their own codes in the
 * JSON payload. They also check that file and I/O failures come out as code "internal" with the
 * message repeated as detail, and that an unresolvable app data directory fails every command.
 */
#include "commands/config_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "json/writer.hpp"
#include "protocol/command_error.hpp"
#include "support/recording_app.hpp"
#include "support/temp_dir.hpp"

namespace relvo::commands {
namespace {

using protocol::CommandError;
using protocol::ConfigStoreError;
using protocol::StoredConfig;
using test_support::TempDir;

// Renders the error as compact JSON, so each check compares code, message, values and key order as
// one string.
std::string payload_of(CommandError error) {
    return json::to_compact(protocol::error_to_json_value(std::move(error)));
}

// Only the version varies, so the round trip can save version 7 and still expect a load to equal
// sample(1).
StoredConfig sample(std::uint8_t version = 1) {
    StoredConfig config;
    config.version = version;
    config.module_name = "Pumpe";
    config.channels[5].func = protocol::Func::Puls;
    config.channels[5].inputs = 0x20;
    config.watchdog = {30, 0x0F};
    return config;
}

class ConfigCommands : public ::testing::Test {
protected:
    TempDir temp;
    // data_dir sits two levels below temp, so a test can see whether "roaming" was created; the
    // first save has to create it, data_dir and configs.
    std::filesystem::path data_dir = temp / "roaming" / "com.relvo.config";
    std::filesystem::path configs = data_dir / "configs";
    test_support::RecordingApp app;

    // Every command resolves its directory through the app, so this must run before any command
    // does.
    void SetUp() override { app.set_app_data_dir(data_dir); }
};

TEST_F(ConfigCommands, SaveListLoadDeleteRoundTrip) {
    // Before the first save: an empty list, and nothing is created.
    auto listed = list_configs(app);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(config_store::config_list_to_json(std::move(listed)).value(), "[]");
    EXPECT_FALSE(std::filesystem::exists(temp / "roaming"));

    // The first save creates every missing directory; the name is trimmed.
    ASSERT_TRUE(save_config(app, "  Kitchen  ", sample(7)).ok());
    // The file name is the trimmed name plus ".json".
    EXPECT_TRUE(std::filesystem::is_regular_file(configs / "Kitchen.json"));

    listed = list_configs(app);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "Kitchen");
    EXPECT_TRUE(listed->front().saved_at_ms.has_value());

    // " Kitchen" shows that load trims its name as save did.
    for (const char* name : {"Kitchen", " Kitchen"}) {
        const auto loaded = load_config(app, name);
        ASSERT_TRUE(loaded.ok()) << name;
        EXPECT_EQ(loaded.value(), sample(1));  // saved with version 1, not the given 7
    }

    ASSERT_TRUE(delete_config(app, "Kitchen").ok());
    // Delete removes only the file; the emptied configs directory stays.
    EXPECT_TRUE(std::filesystem::is_directory(configs));
    EXPECT_EQ(config_store::config_list_to_json(list_configs(app)).value(), "[]");
}

TEST_F(ConfigCommands, StoreErrorsKeepTheirCodes) {
    ASSERT_TRUE(save_config(app, "Real", sample()).ok());
    // With "Real" saved, the configs directory exists, so each case below fails on its name alone;
    // the payloads show the names already trimmed.
    const struct {
        const char* label;
        CommandError error;
        std::string payload;
    } cases[] = {
        {"empty name", save_config(app, " \t ", sample()).error(),
         R"({"code":"config_empty_name","message":"config name is empty"})"},
        {"unsafe name", load_config(app, " a/b ").error(),
         R"({"code":"config_unsafe_name","message":"config name \"a/b\" contains forbidden characters","values":{"name":"a/b"}})"},
        {"not found", delete_config(app, "Missing ").error(),
         R"({"code":"config_not_found","message":"config \"Missing\" not found","values":{"name":"Missing"}})"},
    };
    for (const auto& error_case : cases) {
        EXPECT_EQ(payload_of(error_case.error), error_case.payload) << error_case.label;
    }
}

TEST_F(ConfigCommands, FileErrorsAreInternalWithTheMessageAsDetail) {
    std::filesystem::create_directories(configs);
    std::ofstream(configs / "broken.json") << "{\"version\": 1";
    const auto loaded = load_config(app, "broken");
    ASSERT_FALSE(loaded.ok());
    const std::string message =
        "could not parse " + (configs / "broken.json").string() + ": EOF while parsing an object at line 1 column 13";
    // Built with write_string, so the path is escaped exactly as the command escapes it; message
    // and detail carry the same text.
    std::string expected = R"({"code":"internal","message":)";
    json::write_string(expected, message);
    expected += R"(,"values":{"detail":)";
    json::write_string(expected, message);
    expected += "}}";
    EXPECT_EQ(payload_of(loaded.error()), expected);
}

TEST_F(ConfigCommands, AFileAtTheConfigsPathFailsTheList) {
    std::filesystem::create_directories(data_dir);
    // configs is made a regular file, so listing it fails with a ConfigIo error that names this
    // path.
    std::ofstream(configs) << "x";
    const auto listed = list_configs(app);
    ASSERT_FALSE(listed.ok());
    // The CommandError is a variant holding a ConfigStoreError, which is itself a variant holding
    // the ConfigIo.
    const auto* config_error = std::get_if<ConfigStoreError>(&listed.error());
    ASSERT_NE(config_error, nullptr);
    EXPECT_EQ(std::get<protocol::ConfigIo>(*config_error).path, configs);
    EXPECT_TRUE(payload_of(listed.error()).starts_with(R"({"code":"internal","message":"io error on )"));
}

// "", "a/b" and " " would each fail name validation, so getting ConfigDirUnresolved from all four
// shows that resolving the directory comes first.
TEST(ConfigCommandsUnresolved, EveryCommandFailsBeforeLookingAtTheName) {
    test_support::RecordingApp app;
    app.set_app_data_failure("unknown path");
    const CommandError unresolved{protocol::ConfigDirUnresolved{"unknown path"}};
    EXPECT_EQ(list_configs(app).error(), unresolved);
    EXPECT_EQ(save_config(app, "", sample()).error(), unresolved);
    EXPECT_EQ(load_config(app, "a/b").error(), unresolved);
    EXPECT_EQ(delete_config(app, " ").error(), unresolved);
    // The message prefixes the reason, while detail holds it bare.
    EXPECT_EQ(payload_of(unresolved),
              R"({"code":"internal","message":"could not resolve config directory: unknown path",)"
              R"("values":{"detail":"unknown path"}})");
}

}  // namespace
}  // namespace relvo::commands

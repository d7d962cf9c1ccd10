#include "commands/config_matching.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "config_store/config_files.hpp"
#include "json/writer.hpp"
#include "presets/presets.hpp"
#include "support/recording_app.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo::commands {
namespace {

using namespace std::chrono_literals;
using protocol::ChannelList;
using protocol::StoredConfig;
using protocol::Watchdog;
using test_support::TempDir;

using Names = std::vector<std::string>;

// The module state of the "Default" preset: every channel "null", inputs 0, both times 0 s, negate 0.
ChannelList default_channels() {
    ChannelList channels{};
    for (auto& channel : channels) {
        channel.t1 = {0, protocol::TimeBase::S};
        channel.t2 = {0, protocol::TimeBase::S};
    }
    return channels;
}

ChannelList module_channels() {
    ChannelList channels = default_channels();
    channels[1].func = protocol::Func::Anzug;
    channels[1].inputs = 0x03;
    channels[1].t1 = {25, protocol::TimeBase::Ms};
    return channels;
}
constexpr Watchdog MODULE_WATCHDOG{40, 0x11};

StoredConfig config_of(ChannelList channels, Watchdog watchdog, std::string module_name = "m") {
    StoredConfig config;
    config.module_name = std::move(module_name);
    config.channels = channels;
    config.watchdog = watchdog;
    return config;
}

class ConfigMatching : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path configs = temp / "configs";
    test_support::RecordingApp app;

    void SetUp() override { app.set_app_data_dir(temp.path()); }

    // Writes the file by hand, so its version and name stay as given, and dates it.
    void put(const std::string& file_name, const std::string& content, std::int64_t seconds = 1700000000) {
        std::filesystem::create_directories(configs);
        std::ofstream(configs / file_name, std::ios::binary) << content;
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (configs / file_name).c_str(), times, 0), 0);
    }
    void put_config(const std::string& name, const StoredConfig& config, std::int64_t seconds = 1700000000) {
        put(name + ".json", protocol::stored_config_to_pretty_json(config), seconds);
    }

    Names match(const ChannelList& channels, const Watchdog& watchdog) {
        auto names = find_matching_configs(app, channels, watchdog);
        EXPECT_TRUE(names.ok());
        return names.ok() ? names.value() : Names{};
    }
};

TEST_F(ConfigMatching, PresetsWithoutADirectory) {
    EXPECT_EQ(match(default_channels(), {0, 0}), Names{"Default"});
    EXPECT_FALSE(std::filesystem::exists(configs));

    // A time that "null" does not use still counts.
    auto channels = default_channels();
    channels[3].t2.value = 5;
    EXPECT_EQ(match(channels, {0, 0}), Names{});
    // So does a negate bit of an unused input, and the watchdog.
    channels = default_channels();
    channels[0].negate = 0x80;
    EXPECT_EQ(match(channels, {0, 0}), Names{});
    EXPECT_EQ(match(default_channels(), {0, 1}), Names{});

    // Each preset matches its own content, under its title.
    for (const auto& preset : presets::preset_table()) {
        EXPECT_EQ(match(preset.config.channels, preset.config.watchdog), Names{preset.label}) << preset.name;
    }
}

TEST_F(ConfigMatching, SavedConfigurations) {
    StoredConfig matching = config_of(module_channels(), MODULE_WATCHDOG, "another module");
    matching.version = 7;
    put_config("Older", matching, 1600000000);
    put_config("Newer", matching, 1750000000);
    put("Undated.json", protocol::stored_config_to_pretty_json(matching), -10);
    // Beside them: content that differs in one field, a broken file, a dot-file and a refused name with
    // matching content, and a directory named like a configuration.
    auto other_channels = module_channels();
    other_channels[7].t1.base = protocol::TimeBase::H;
    put_config("Different", config_of(other_channels, MODULE_WATCHDOG));
    put_config("Other watchdog", config_of(module_channels(), Watchdog{41, 0x11}));
    put("Broken.json", "{\"version\":1,", 1800000000);
    put_config(".hidden", matching, 1800000000);
    put_config("a+b", matching, 1800000000);
    std::filesystem::create_directory(configs / "Folder.json");

    EXPECT_EQ(match(module_channels(), MODULE_WATCHDOG), (Names{"Newer", "Older", "Undated"}));
}

// The matching runs on the window thread: a named pipe among the saved files, read as a file, would freeze
// the window for good, and a link to /dev/zero would fill the memory. Both are passed over at once.
TEST_F(ConfigMatching, ANamedPipeOrADeviceAmongTheSavedFilesIsPassedOverAtOnce) {
    const StoredConfig matching = config_of(module_channels(), MODULE_WATCHDOG);
    put_config("Saved", matching, 1700000000);
    const test_support::NamedPipe pipe(configs / "Pipe.json");
    const auto with_pipe = test_support::answer_within(
        10s, pipe, [&] { return find_matching_configs(app, module_channels(), MODULE_WATCHDOG); });
    ASSERT_TRUE(with_pipe.has_value());
    ASSERT_TRUE(with_pipe->ok());
    EXPECT_EQ(with_pipe->value(), Names{"Saved"});

    // Only now that the pipe is passed over: a reader that took the endless device would fill the memory.
    test_support::link_to_endless_device(configs / "Zero.json");
    EXPECT_EQ(match(module_channels(), MODULE_WATCHDOG), Names{"Saved"});
}

TEST_F(ConfigMatching, NoDeduplication) {
    const auto& standard = presets::preset_table().front().config;
    put_config("Default", standard, 1700000000);
    put_config("Copy", standard, 1600000000);
    EXPECT_EQ(match(standard.channels, standard.watchdog), (Names{"Default", "Default", "Copy"}));
    EXPECT_EQ(matching_names_to_json({"Default", "Default", "Copy"}), R"(["Default","Default","Copy"])");
    EXPECT_EQ(matching_names_to_json({}), "[]");
    EXPECT_EQ(matching_names_to_json({"a\"b"}), R"(["a\"b"])");
}

// As root no permission stops the listing, so the configs path is made a file: it exists, but it cannot be
// listed. The command fails even though a preset matched.
TEST_F(ConfigMatching, AnUnlistableDirectoryFailsTheCommand) {
    std::ofstream(configs) << "not a directory";
    const auto standard = presets::preset_table().front().config;
    const auto names = find_matching_configs(app, standard.channels, standard.watchdog);
    ASSERT_FALSE(names.ok());
    const auto payload = json::to_compact(protocol::error_to_json_value(names.error()));
    EXPECT_TRUE(payload.starts_with(R"({"code":"internal","message":"io error on )" + configs.string() +
                                    ": Not a directory (os error 20)"))
        << payload;
}

TEST_F(ConfigMatching, AnUnresolvableDirectoryFailsTheCommand) {
    app.set_app_data_failure("unknown path");
    const auto standard = presets::preset_table().front().config;
    const auto names = find_matching_configs(app, standard.channels, standard.watchdog);
    ASSERT_FALSE(names.ok());
    EXPECT_EQ(names.error(), protocol::CommandError{protocol::ConfigDirUnresolved{"unknown path"}});
}

}  // namespace
}  // namespace relvo::commands

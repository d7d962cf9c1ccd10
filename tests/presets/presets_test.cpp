/*
 * Tests the built-in preset table of three presets, each parsed from a JSON text in
 * preset_texts.hpp into a StoredConfig. load_preset matches the name exactly and returns a copy.
 * An unknown name gives a PresetNotFound error that turns into a fixed JSON payload. The table is
 * shared, so the first test relies on running before anything else has touched it, and the last
 * test checks that concurrent callers all get the same object.
 */
#include "presets/presets.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "json/writer.hpp"
#include "presets/preset_texts.hpp"
#include "protocol/stored_config.hpp"

namespace relvo::presets {
namespace {

using protocol::Func;
using protocol::TimeBase;

// Runs first in this executable (tests run in declaration order): nothing has built the table yet.
TEST(Presets, FirstLoadBuildsTheTable) {
    // One load of one preset must leave the table holding all three presets, not just the one
    // asked for.
    const auto loaded = load_preset("all-direct");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->module_name, "All Direct");
    EXPECT_EQ(preset_table().size(), 3u);
}

TEST(Presets, ListAnswerIsFixed) {
    // The list follows table order, pairing each name with its label; timed-demo's label differs
    // from its module name.
    EXPECT_EQ(preset_list_to_json(list_presets()),
              R"([{"name":"default","label":"Default"},{"name":"all-direct","label":"All Direct"},)"
              R"({"name":"timed-demo","label":"8 Down Demo"}])");
}

TEST(Presets, TheTextsAreInTheFileLayout) {
    // A preset text must be byte for byte what saving its configuration would write.
    for (const auto text : {DEFAULT_PRESET_JSON, ALL_DIRECT_PRESET_JSON, TIMED_DEMO_PRESET_JSON}) {
        const auto config = protocol::stored_config_from_json_text(text);
        ASSERT_TRUE(config.ok()) << config.error();
        // Parsing and then pretty-writing must give back the text exactly, so any edit to a preset
        // text has to keep the writer's layout and member order.
        EXPECT_EQ(protocol::stored_config_to_pretty_json(config.value()), text);
    }
}

TEST(Presets, Contents) {
    const auto& table = preset_table();
    ASSERT_EQ(table.size(), 3u);
    for (const auto& preset : table) {
        EXPECT_EQ(preset.config.version, 1) << preset.name;
        EXPECT_EQ(preset.config.watchdog, (protocol::Watchdog{0, 0})) << preset.name;
    }

    const auto& standard = table[0].config;
    EXPECT_EQ(standard.module_name, "Default");
    for (const auto& channel : standard.channels) {
        EXPECT_EQ(channel, (protocol::Channel{Func::Null, 0, {0, TimeBase::S}, {0, TimeBase::S}, 0}));
    }

    const auto& direct = table[1].config;
    for (std::size_t index = 0; index < 8; ++index) {
        // all-direct gives channel N input bit N: 1u << index runs from 0x01 for channel 0 to 0x80
        // for channel 7.
        EXPECT_EQ(direct.channels[index],
                  (protocol::Channel{
                      Func::Direct, static_cast<std::uint8_t>(1u << index), {0, TimeBase::S}, {0, TimeBase::S}, 0}));
    }

    const auto& timed = table[2].config;
    EXPECT_EQ(timed.module_name, "Test - _8down");
    for (std::size_t index = 0; index < 8; ++index) {
        // timed-demo counts down: channel 0 has t1 of 8 s and channel 7 has 1 s, all with t2 of 10
        // s.
        EXPECT_EQ(timed.channels[index],
                  (protocol::Channel{
                      Func::Period, 0, {static_cast<std::uint8_t>(8 - index), TimeBase::S}, {10, TimeBase::S}, 0}));
    }
}

TEST(Presets, LoadFindsEachIdAndCopies) {
    const auto& table = preset_table();
    for (const auto& preset : table) {
        auto loaded = load_preset(preset.name);
        ASSERT_TRUE(loaded.ok()) << preset.name;
        EXPECT_EQ(loaded.value(), preset.config);
        // These edits must not reach the table; reloading "default" below checks that.
        loaded->channels[0].inputs = 0x55;  // what the page does with its copy
        loaded->module_name = "changed";
    }
    const auto again = load_preset("default");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->module_name, "Default");
    EXPECT_EQ(again->channels[0].inputs, 0);
}

TEST(Presets, UnknownIdsKeepTheNameAsGiven) {
    struct Case {
        std::string name;
        std::string payload;
    };
    // The match is exact, so case, leading or trailing spaces, the empty name and an embedded NUL
    // all miss. The name comes back exactly as given.
    const Case cases[] = {
        {"Default",
         R"({"code":"preset_not_found","message":"preset \"Default\" not found","values":{"name":"Default"}})"},
        {"DEFAULT",
         R"({"code":"preset_not_found","message":"preset \"DEFAULT\" not found","values":{"name":"DEFAULT"}})"},
        {" default",
         R"({"code":"preset_not_found","message":"preset \" default\" not found","values":{"name":" default"}})"},
        {"default ",
         R"({"code":"preset_not_found","message":"preset \"default \" not found","values":{"name":"default "}})"},
        {"", R"({"code":"preset_not_found","message":"preset \"\" not found","values":{"name":""}})"},
        // The message shows the quote escaped inside the quoted form; the value holds it plain.
        {"a\"b", R"({"code":"preset_not_found","message":"preset \"a\\\"b\" not found","values":{"name":"a\"b"}})"},
        {std::string("default\0", 8),
         R"({"code":"preset_not_found","message":"preset \"default\\0\" not found","values":{"name":"default\u0000"}})"},
    };
    for (const auto& unknown : cases) {
        auto loaded = load_preset(unknown.name);
        ASSERT_FALSE(loaded.ok()) << unknown.name;
        EXPECT_EQ(std::get<PresetNotFound>(loaded.error()).name, unknown.name);
        EXPECT_EQ(json::to_compact(error_to_json_value(std::move(loaded).error())), unknown.payload);
    }
}

TEST(Presets, ConcurrentUsersShareOneTable) {
    // Earlier tests have already touched the table, so this shows that eight concurrent calls
    // return one shared object: each thread stores the address it got.
    std::vector<const std::vector<Preset>*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index) {
        threads.emplace_back([&seen, index] { seen[index] = &preset_table(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto* table : seen) {
        EXPECT_EQ(table, &preset_table());
    }
}

}  // namespace
}  // namespace relvo::presets

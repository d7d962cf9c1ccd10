/*
 * Checks list_config_files, sort_config_infos and the two JSON writers against real folders made
 * under a TempDir. Each listing test fills a folder with files, directories, links or pipes and
 * sets their times through set_mtime. It then lists the folder and compares the reported names
 * (each entry name without its final ".json") or their saved_at_ms values. Where order is not
 * under test the names are sorted first. Where it is, listing_order reads the raw readdir order so
 * the expected list can follow it.
 */
#include "config_store/config_list.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo::config_store {
namespace {

using test_support::TempDir;

void touch(const std::filesystem::path& path) {
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // and a later set_mtime is not undone by a pending write.
    std::ofstream(path) << "{}";
}

// Sets the last-write time to seconds + nanoseconds since the epoch (both may describe a time before it).
void set_mtime(const std::filesystem::path& path, std::int64_t seconds, long nanoseconds) {
    // The first entry is the access time, left untouched by UTIME_OMIT; the second is the
    // last-write time. A negative seconds value with positive nanoseconds lands inside the second
    // that follows it, e.g. -1 and 999999999 is one nanosecond before the epoch.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> names_of(const std::vector<ConfigInfo>& infos) {
    std::vector<std::string> names;
    for (const auto& info : infos) {
        names.push_back(info.name);
    }
    return names;
}

TEST(ConfigList, MissingDirectoryIsEmptyAndNotCreated) {
    TempDir temp;
    const auto directory = temp / "data" / "configs";
    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->empty());
    // Listing must create neither the configs folder nor its parent.
    EXPECT_FALSE(std::filesystem::exists(temp / "data"));
}

TEST(ConfigList, KeepsOnlyJsonEntriesWithUnicodeStems) {
    TempDir temp;
    for (const char* name : {"A.json", "b.JSON", "a.Json", "c.txt", ".json", "d.e.json", "json", "noext", "x.json.bak",
                             ".x.json", "+x.json", "Pump..json", "\xFF\xFE.json", "\xC3\x96l.json"}) {
        touch(temp / name);
    }
    std::filesystem::create_directory(temp / "f.json");  // a directory counts as well
    std::filesystem::create_directory(temp / "g");
    ::symlink("nowhere", (temp / "dangling.json").c_str());
    const auto listed = list_config_files(temp.path());
    ASSERT_TRUE(listed.ok());
    auto names = names_of(listed.value());
    std::sort(names.begin(), names.end());
    // Only a case-exact ".json" suffix after a non-empty UTF-8 stem survives. "b.JSON", "a.Json",
    // ".json", "x.json.bak" and the stem that is not UTF-8 drop out. "d.e.json" loses only its
    // last suffix and "Pump..json" gives "Pump.". Names such as "+x" and ".x", the directory
    // "f.json" and the dangling link all stay.
    EXPECT_EQ(names, (std::vector<std::string>{"+x", ".x", "A", "Pump.", "d.e", "dangling", "f", "\xC3\x96l"}));
}

// A named pipe or a device (or a link to one) under a configuration's name is no configuration: it could
// never be loaded, and reading it would wait or never end. The listing leaves it out without opening it;
// files and directories, and links to them, stay as before.
TEST(ConfigList, LeavesOutWhatIsNeitherAFileNorADirectory) {
    TempDir temp;
    touch(temp / "A.json");
    touch(temp / "target.txt");
    std::filesystem::create_directory(temp / "folder");
    const test_support::NamedPipe pipe(temp / "pipe.json");
    test_support::link_to_endless_device(temp / "zero.json");
    ASSERT_EQ(::symlink("/dev/null", (temp / "null.json").c_str()), 0);
    ASSERT_EQ(::symlink("pipe.json", (temp / "to-pipe.json").c_str()), 0);
    ASSERT_EQ(::symlink("target.txt", (temp / "to-file.json").c_str()), 0);
    ASSERT_EQ(::symlink("folder", (temp / "to-folder.json").c_str()), 0);
    const auto listed = list_config_files(temp.path());
    ASSERT_TRUE(listed.ok());
    auto names = names_of(listed.value());
    std::sort(names.begin(), names.end());
    // "A" and the links to a file and to a folder remain. The pipe, the link to the pipe and both
    // device links drop out.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "to-file", "to-folder"}));
}

TEST(ConfigList, TimesFromTheEntries) {
    TempDir temp;
    const struct {
        const char* name;
        std::int64_t seconds;
        long nanoseconds;
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"recent", 1734170000, 123999999, 1734170000123},  // the part below one millisecond is dropped
        {"epoch", 0, 0, 0},
        {"just-after", 0, 1000000, 1},
        {"just-before", -1, 999999999, std::nullopt},  // 1969-12-31 23:59:59.999999999
        {"old", -86400 * 365, 0, std::nullopt},
        {"far", 4102444800, 0, 4102444800000},  // 2100-01-01
    };
    for (const auto& entry : cases) {
        const auto path = temp / (std::string(entry.name) + ".json");
        touch(path);
        set_mtime(path, entry.seconds, entry.nanoseconds);
    }
    const auto listed = list_config_files(temp.path());
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), std::size(cases));
    for (const auto& entry : cases) {
        const auto found = std::find_if(listed->begin(), listed->end(),
                                        [&](const ConfigInfo& info) { return info.name == entry.name; });
        ASSERT_NE(found, listed->end()) << entry.name;
        // Milliseconds are cut, not rounded: 123999999 ns adds 123 ms to 1734170000000. Any time
        // before the epoch, even one nanosecond before it, gives no value, while the epoch itself
        // gives 0.
        EXPECT_EQ(found->saved_at_ms, entry.expected) << entry.name;
    }
    // Newest first, the undated ones last.
    const auto names = names_of(listed.value());
    // Only the four dated names are checked. The two undated ones, "just-before" and "old", end
    // the list in an order this test does not fix.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"far", "recent", "just-after", "epoch"}));
}

// The order in which this directory's listing delivers the entries, as readdir gives it.
std::vector<std::string> listing_order(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    DIR* handle = ::opendir(directory.c_str());
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        // The length check leaves out an entry named just ".json", and the "." and ".." entries
        // never match the suffix.
        if (name.size() > 5 && name.ends_with(".json")) {
            names.push_back(name.substr(0, name.size() - 5));
        }
    }
    ::closedir(handle);
    return names;
}

TEST(ConfigList, EqualTimesKeepTheListingOrder) {
    TempDir temp;
    // Forty equal times make it likely that a sort which does not keep the order of equal elements
    // would show up here as a reordering.
    for (int index = 0; index < 40; ++index) {
        const auto path = temp / ("same-" + std::to_string(index) + ".json");
        touch(path);
        set_mtime(path, 1700000000, 0);
    }
    touch(temp / "newer.json");
    set_mtime(temp / "newer.json", 1800000000, 0);
    touch(temp / "undated.json");
    // Five seconds before the epoch, so this entry has no time and must come last.
    set_mtime(temp / "undated.json", -5, 0);
    const auto listed = list_config_files(temp.path());
    ASSERT_TRUE(listed.ok());
    std::vector<std::string> expected = {"newer"};
    // The expected tie order is read from the same folder again with readdir, with no entries
    // changed in between.
    for (const auto& name : listing_order(temp.path())) {
        if (name.starts_with("same-")) {
            expected.push_back(name);
        }
    }
    expected.push_back("undated");
    EXPECT_EQ(names_of(listed.value()), expected);
}

TEST(ConfigList, AFileInPlaceOfTheDirectoryFails) {
    TempDir temp;
    const auto directory = temp / "configs";
    // A regular file now stands where the directory should be, so the listing fails with ENOTDIR,
    // reported with the path and the os error number.
    touch(directory);
    const auto listed = list_config_files(directory);
    ASSERT_FALSE(listed.ok());
    const auto* io = std::get_if<protocol::ConfigIo>(&listed.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, directory);
    EXPECT_EQ(protocol::config_store_error_display(listed.error()),
              "io error on " + directory.string() + ": Not a directory (os error 20)");
}

TEST(ConfigList, SortRules) {
    using Infos = std::vector<ConfigInfo>;
    const struct {
        const char* label;
        Infos input;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty", {}, {}},
        {"newest first", {{"a", 1}, {"b", 3}, {"c", 2}}, {"b", "c", "a"}},
        {"undated last, in their order",
         {{"u1", std::nullopt}, {"a", 5}, {"u2", std::nullopt}, {"b", 0}},
         {"a", "b", "u1", "u2"}},
        {"equal times keep their order, the name is no key",
         {{"z", 7}, {"a", 7}, {"m", 9}, {"b", 7}},
         {"m", "z", "a", "b"}},
        {"0 is a time", {{"none", std::nullopt}, {"zero", 0}}, {"zero", "none"}},
        {"64-bit times", {{"small", 1}, {"huge", UINT64_MAX}}, {"huge", "small"}},
    };
    // The cases show that an absent time, not a zero one, makes an entry undated, that UINT64_MAX
    // sorts above 1, and that the name never breaks a tie.
    for (const auto& sort_case : cases) {
        Infos infos = sort_case.input;
        sort_config_infos(infos);
        EXPECT_EQ(names_of(infos), sort_case.expected) << sort_case.label;
    }
}

TEST(ConfigList, Json) {
    EXPECT_EQ(config_infos_to_json({}), "[]");
    EXPECT_EQ(config_infos_to_json({{"Line 2", 1734170000123}, {"old", std::nullopt}}),
              R"([{"name":"Line 2","saved_at_ms":1734170000123},{"name":"old","saved_at_ms":null}])");
    EXPECT_EQ(config_infos_to_json({{"a\"b\\c\x01\xC3\xBC", 0}}), R"([{"name":"a\"b\\c\u0001ü","saved_at_ms":0}])");

    // config_list_to_json hands an error back unchanged and turns a successful list into the JSON
    // array text.
    const auto passed_on =
        config_list_to_json(err(protocol::CommandError{protocol::ConfigDirUnresolved{"unknown path"}}));
    ASSERT_FALSE(passed_on.ok());
    EXPECT_EQ(passed_on.error(), protocol::CommandError{protocol::ConfigDirUnresolved{"unknown path"}});
    const auto answered = config_list_to_json(std::vector<ConfigInfo>{{"x", 5}});
    ASSERT_TRUE(answered.ok());
    EXPECT_EQ(answered.value(), R"([{"name":"x","saved_at_ms":5}])");
}

}  // namespace
}  // namespace relvo::config_store

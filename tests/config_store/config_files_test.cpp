#include "config_store/config_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "config_store/config_list.hpp"
#include "support/large_files.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo::config_store {
namespace {

using namespace std::chrono_literals;
using protocol::ConfigStoreError;
using protocol::StoredConfig;
using test_support::TempDir;

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry of the directory, hidden ones included.
std::vector<std::string> entries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

StoredConfig sample(std::string module_name, std::uint8_t inputs = 3) {
    StoredConfig config;
    config.version = 7;
    config.module_name = std::move(module_name);
    config.channels[2].func = protocol::Func::Blink;
    config.channels[2].inputs = inputs;
    config.channels[2].t1 = {12, protocol::TimeBase::Min};
    config.watchdog = {50, 0x81};
    return config;
}

StoredConfig with_version(StoredConfig config, std::uint8_t version) {
    config.version = version;
    return config;
}

// A compact configuration whose watchdog member is left out.
std::string without_watchdog() {
    std::string text = protocol::stored_config_to_json(sample("x"));
    text.erase(text.find(",\"watchdog\""));
    return text + "}";
}

class ConfigFiles : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path directory = temp / "app" / "configs";
};

TEST_F(ConfigFiles, SaveCreatesTheDirectoryAndWritesVersionOne) {
    const auto saved = write_config_file(directory, "  Kitchen  ", sample("Küche \"1\"\t\\"));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(entries(directory), std::vector<std::string>{"Kitchen.json"});
    const std::string text = read_text(directory / "Kitchen.json");
    EXPECT_EQ(text, protocol::stored_config_to_pretty_json(with_version(sample("Küche \"1\"\t\\"), 1)));
    EXPECT_NE(text.find(R"("module_name": "Küche \"1\"\t\\")"), std::string::npos);

    for (const char* name : {"Kitchen", " Kitchen", "Kitchen\u00A0"}) {
        const auto loaded = read_config_file(directory, name);
        ASSERT_TRUE(loaded.ok()) << name;
        EXPECT_EQ(loaded.value(), with_version(sample("Küche \"1\"\t\\"), 1));
    }
}

TEST_F(ConfigFiles, SaveReplacesTheWholeFile) {
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("a much longer module name than the next one")).ok());
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("short", 9)).ok());
    EXPECT_EQ(entries(directory), std::vector<std::string>{"Pump.json"});
    EXPECT_EQ(read_text(directory / "Pump.json"),
              protocol::stored_config_to_pretty_json(with_version(sample("short", 9), 1)));
    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "Pump");
}

TEST_F(ConfigFiles, ReadKeepsTheStoredVersion) {
    std::filesystem::create_directories(directory);
    write_text(directory / "seven.json", protocol::stored_config_to_pretty_json(sample("x")));
    const auto loaded = read_config_file(directory, "seven");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->version, 7);
}

TEST_F(ConfigFiles, NameRulesComeBeforeTheDisk) {
    // No directory exists: a refused name must fail on the name, and nothing may be created.
    for (const char* name : {"", "   ", "\t"}) {
        EXPECT_TRUE(
            std::holds_alternative<protocol::ConfigEmptyName>(write_config_file(directory, name, sample("x")).error()));
        EXPECT_TRUE(std::holds_alternative<protocol::ConfigEmptyName>(read_config_file(directory, name).error()));
        EXPECT_TRUE(std::holds_alternative<protocol::ConfigEmptyName>(delete_config_file(directory, name).error()));
    }
    for (const char* name : {"../escape", "/abs", "a\\b", "x:y", ".hidden", ".."}) {
        const auto refused = ConfigStoreError{protocol::ConfigUnsafeName{name}};
        EXPECT_EQ(write_config_file(directory, name, sample("x")).error(), refused);
        EXPECT_EQ(read_config_file(directory, name).error(), refused);
        EXPECT_EQ(delete_config_file(directory, name).error(), refused);
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "app"));
    EXPECT_FALSE(std::filesystem::exists(temp / "escape.json"));
}

TEST_F(ConfigFiles, AHandPlacedFileWithAnUnsafeNameIsListedButNotOpened) {
    std::filesystem::create_directories(directory);
    write_text(directory / "+x.json", protocol::stored_config_to_pretty_json(sample("x")));
    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "+x");
    EXPECT_EQ(read_config_file(directory, "+x").error(), (ConfigStoreError{protocol::ConfigUnsafeName{"+x"}}));
    EXPECT_EQ(delete_config_file(directory, "+x").error(), (ConfigStoreError{protocol::ConfigUnsafeName{"+x"}}));
    EXPECT_TRUE(std::filesystem::exists(directory / "+x.json"));
}

TEST_F(ConfigFiles, MissingFilesAreNotFoundWithTheTrimmedName) {
    const auto expected = ConfigStoreError{protocol::ConfigNotFound{"Nothing"}};
    EXPECT_EQ(read_config_file(directory, " Nothing ").error(), expected);  // no directory at all
    std::filesystem::create_directories(directory);
    EXPECT_EQ(read_config_file(directory, " Nothing ").error(), expected);
    EXPECT_EQ(delete_config_file(directory, "Nothing ").error(), expected);
}

TEST_F(ConfigFiles, ParseErrorsNameThePathAndPosition) {
    std::filesystem::create_directories(directory);
    const struct {
        const char* name;
        std::string content;
        std::string json_error;
    } cases[] = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"bom", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"no-watchdog", without_watchdog(),
         "missing field `watchdog` at line 1 column " + std::to_string(without_watchdog().size())},
        {"trailing", protocol::stored_config_to_pretty_json(sample("x")) + "\nx",
         "trailing characters at line 115 column 1"},
    };
    for (const auto& parse_case : cases) {
        write_text(directory / (std::string(parse_case.name) + ".json"), parse_case.content);
        const auto loaded = read_config_file(directory, parse_case.name);
        ASSERT_FALSE(loaded.ok()) << parse_case.name;
        const auto* parse = std::get_if<protocol::ConfigParse>(&loaded.error());
        ASSERT_NE(parse, nullptr) << parse_case.name;
        EXPECT_EQ(parse->path, directory / (std::string(parse_case.name) + ".json"));
        EXPECT_EQ(parse->json_error, parse_case.json_error) << parse_case.name;
        const std::string message = protocol::config_store_error_display(loaded.error());
        EXPECT_TRUE(message.starts_with("could not parse " + parse->path.string() + ": ")) << message;
        EXPECT_NE(message.find(" at line "), std::string::npos) << message;
    }
    // CRLF line ends and trailing white space read normally.
    std::string crlf;
    for (const char c : protocol::stored_config_to_pretty_json(sample("x"))) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    write_text(directory / "crlf.json", crlf + " \r\n\t");
    EXPECT_TRUE(read_config_file(directory, "crlf").ok());
}

TEST_F(ConfigFiles, ADirectoryInPlaceOfTheFile) {
    std::filesystem::create_directories(directory / "Box.json");
    const auto loaded = read_config_file(directory, "Box");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(protocol::config_store_error_display(loaded.error()),
              "io error on " + (directory / "Box.json").string() + ": Is a directory (os error 21)");

    const auto deleted = delete_config_file(directory, "Box");
    ASSERT_FALSE(deleted.ok());
    const auto* io = std::get_if<protocol::ConfigIo>(&deleted.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, directory / "Box.json");
    EXPECT_TRUE(std::filesystem::is_directory(directory / "Box.json"));

    // Saving cannot rename a file over a directory: the directory stays and no temporary file is left.
    const auto saved = write_config_file(directory, "Box", sample("x"));
    ASSERT_FALSE(saved.ok());
    io = std::get_if<protocol::ConfigIo>(&saved.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, directory / "Box.json");
    EXPECT_EQ(entries(directory), std::vector<std::string>{"Box.json"});
}

TEST_F(ConfigFiles, DeleteLeavesTheDirectory) {
    ASSERT_TRUE(write_config_file(directory, "Only", sample("x")).ok());
    ASSERT_TRUE(delete_config_file(directory, " Only").ok());
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_TRUE(entries(directory).empty());
    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->empty());
    EXPECT_EQ(delete_config_file(directory, "Only").error(), (ConfigStoreError{protocol::ConfigNotFound{"Only"}}));
}

// The tests run as root, for whom a read-only directory or file stops no write, so the failures below
// are made of things root cannot write through either.
TEST_F(ConfigFiles, DirectoryThatCannotBeCreated) {
    write_text(temp / "app", "a file where a directory should be");
    const auto saved = write_config_file(directory, "Pump", sample("x"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(protocol::config_store_error_display(saved.error()),
              "io error on " + directory.string() + ": Not a directory (os error 20)");
}

TEST_F(ConfigFiles, AFileAtTheDirectoryPathIsNotReplaced) {
    std::filesystem::create_directories(temp / "app");
    write_text(directory, "not a directory");
    const auto saved = write_config_file(directory, "Pump", sample("x"));
    ASSERT_FALSE(saved.ok());
    const auto* io = std::get_if<protocol::ConfigIo>(&saved.error());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, directory / "Pump.json");
    EXPECT_EQ(read_text(directory), "not a directory");
}

// A write that stops half-way, as on a full disk: the file-size limit makes the kernel refuse the bytes
// past the limit (EFBIG) even for root. The old file must stay whole and no temporary file may remain.
TEST_F(ConfigFiles, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("old")).ok());
    const std::string old_text = read_text(directory / "Pump.json");

    rlimit saved_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    small.rlim_cur = 600;  // less than the 1,713 bytes of a file
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto saved = write_config_file(directory, "Pump", sample("new"));
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(protocol::config_store_error_display(saved.error()),
              "io error on " + (directory / "Pump.json").string() + ": File too large (os error 27)");
    EXPECT_EQ(read_text(directory / "Pump.json"), old_text);
    EXPECT_EQ(entries(directory), std::vector<std::string>{"Pump.json"});
}

// Entries that are no regular file: a named pipe would hold a reader in open() for good, and a link to
// /dev/zero would be read without end. Both are refused at once, as I/O errors on their path.
TEST_F(ConfigFiles, ANamedPipeOrADeviceInPlaceOfTheFileIsRefusedAtOnce) {
    std::filesystem::create_directories(directory);
    const test_support::NamedPipe pipe(directory / "Pipe.json");
    const auto from_pipe = test_support::answer_within(10s, pipe, [&] { return read_config_file(directory, "Pipe"); });
    ASSERT_TRUE(from_pipe.has_value());
    ASSERT_FALSE(from_pipe->ok());
    EXPECT_EQ(protocol::config_store_error_display(from_pipe->error()),
              "io error on " + pipe.path().string() + ": not a regular file");

    // Only now that a pipe is refused: a reader that took the endless device would fill the memory.
    test_support::link_to_endless_device(directory / "Zero.json");
    const auto from_device = read_config_file(directory, "Zero");
    ASSERT_FALSE(from_device.ok());
    EXPECT_EQ(protocol::config_store_error_display(from_device.error()),
              "io error on " + (directory / "Zero.json").string() + ": not a regular file");
}

// Sets the entry's modification time `age` before now (a negative age: ahead of this machine's clock),
// without following a link.
void set_age(const std::filesystem::path& path, std::chrono::seconds age) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec - static_cast<time_t>(age.count()), now.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A process that stays alive until the object goes.
class LiveProcess {
public:
    LiveProcess() : pid_(::fork()) {
        if (pid_ == 0) {
            for (;;) {
                ::pause();
            }
        }
    }
    ~LiveProcess() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// The number of a process that has ended and been reaped.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// A save killed between creating its temporary file and renaming it leaves that file behind. The next
// save removes such files of processes that are gone, and nothing else: not the temporary file of a save
// still running in a live process, not a file that only resembles the pattern, not a user's hidden file.
TEST_F(ConfigFiles, ASaveRemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
    const LiveProcess live;
    const std::string gone = std::to_string(ended_process());
    const std::string alive = std::to_string(live.pid());
    const std::string own = std::to_string(::getpid());
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".relvo-save-" + gone + "-0-12345.tmp", true},
        {".relvo-save-" + gone + "-17-0.tmp", true},
        {".relvo-save-" + gone + "-18446744073709551615-16777215.tmp", true},
        {".relvo-save-" + alive + "-0-12345.tmp", false},  // a save of another running program
        {".relvo-save-" + own + "-3-99.tmp", false},       // one of this process's own
        {".relvo-save-" + gone + "-0-12345.tmp.bak", false},
        {".relvo-save-" + gone + "-0-12345.TMP", false},
        {".relvo-save-" + gone + "-0.tmp", false},
        {".relvo-save-" + gone + "-0-1-2.tmp", false},
        {".relvo-save-" + gone + "-0-16777216.tmp", false},  // beyond the 24 bits of the last field
        {".relvo-save-" + gone + "-01-5.tmp", false},
        {".relvo-save-0" + gone + "-0-5.tmp", false},
        {".relvo-save-" + gone + "--5.tmp", false},
        {".relvo-save-+" + gone + "-0-5.tmp", false},
        {".relvo-save-0-0-5.tmp", false},
        {".relvo-save-99999999999-0-5.tmp", false},  // no process has such a number
        {".relvo-save-x-0-5.tmp", false},
        {"relvo-save-" + gone + "-0-5.tmp", false},
        {"." + gone + ".tmp", false},
        {".hidden", false},
        {"notes.txt", false},
        {"Other.json", false},
    };
    std::filesystem::create_directories(directory);
    std::vector<std::string> kept = {"Pump.json"};
    for (const auto& entry : cases) {
        write_text(directory / entry.name, "partial");
        if (!entry.removed) {
            kept.push_back(entry.name);
        }
    }
    // Only regular files go: a directory or a link under the pattern's name is not the save's own.
    const std::string directory_name = ".relvo-save-" + gone + "-1-1.tmp";
    const std::string link_name = ".relvo-save-" + gone + "-2-2.tmp";
    std::filesystem::create_directory(directory / directory_name);
    ASSERT_EQ(::symlink("Other.json", (directory / link_name).c_str()), 0);
    kept.push_back(directory_name);
    kept.push_back(link_name);
    std::sort(kept.begin(), kept.end());
    // All of them long past any save, so only the name and its process decide here.
    for (const auto& name : entries(directory)) {
        set_age(directory / name, std::chrono::hours(1));
    }

    ASSERT_TRUE(write_config_file(directory, "Pump", sample("x")).ok());
    EXPECT_EQ(entries(directory), kept);
    EXPECT_EQ(read_text(directory / "Other.json"), "partial");
    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 2u);  // Pump and Other: no temporary file is ever listed
}

// The temporary files of saves in the directory.
std::vector<std::string> temporary_files(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& name : entries(directory)) {
        if (name.starts_with(".relvo-save-")) {
            names.push_back(name);
        }
    }
    return names;
}

// A real save, killed while it writes: a process saves over and over, and is killed as soon as one of its
// temporary files is seen. What it leaves behind stays while it is young and goes with the first save of
// another process after it has grown old.
TEST_F(ConfigFiles, TheTemporaryFileOfARealSaveKilledWhileItWritesGoesOnceItIsOld) {
    std::filesystem::create_directories(directory);
    // So each save takes a while, yet stays within what the store reads back.
    const StoredConfig big = sample(std::string(MAX_CONFIG_FILE_SIZE - 4096, 'n'));
    std::vector<std::string> leftovers;
    for (int attempt = 0; attempt < 20 && leftovers.empty(); ++attempt) {
        const pid_t parent = ::getpid();
        const pid_t saver = ::fork();
        if (saver == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
            while (::getppid() == parent) {
                [[maybe_unused]] const auto saved = write_config_file(directory, "Big", big);
            }
            ::_exit(0);
        }
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (temporary_files(directory).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        leftovers = temporary_files(directory);  // empty if the save seen had renamed its file meanwhile
    }
    ASSERT_FALSE(leftovers.empty()) << "no save was caught before its rename";

    // Young, it might still be a save of a process that this host cannot see: it stays.
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("x")).ok());
    EXPECT_EQ(temporary_files(directory), leftovers);
    for (const auto& name : leftovers) {
        set_age(directory / name, std::chrono::hours(1));
    }
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("y")).ok());
    EXPECT_EQ(temporary_files(directory), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(directory / "Pump.json"));
}

// Sparse files make any size cheap to create: a size from the file's metadata says nothing about what
// reading the file costs. Files far beyond any configuration are refused by their size alone, at once, as
// I/O errors with the system's text for that case, and take no memory; the listing names them as any entry.
TEST_F(ConfigFiles, FilesFarTooLargeAreRefusedByTheirSizeAtOnce) {
    std::filesystem::create_directories(directory);
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("x")).ok());
    const struct {
        const char* name;
        std::uint64_t size;
    } cases[] = {{"big", 2 * test_support::GIBIBYTE}, {"huge", 100 * test_support::GIBIBYTE}};
    const std::uint64_t peak_before = test_support::peak_memory();
    for (const auto& large : cases) {
        const auto path = directory / (std::string(large.name) + ".json");
        test_support::make_sparse_file(path, large.size);
        const auto started = std::chrono::steady_clock::now();
        const auto loaded = read_config_file(directory, large.name);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << large.name;
        ASSERT_FALSE(loaded.ok()) << large.name;
        EXPECT_EQ(protocol::config_store_error_display(loaded.error()),
                  "io error on " + path.string() + ": File too large (os error 27)");
    }
    EXPECT_LT(test_support::peak_memory() - peak_before, test_support::FLAT_MEMORY_MARGIN) << "a file was read";

    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    std::vector<std::string> names;
    for (const auto& info : listed.value()) {
        names.push_back(info.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Pump", "big", "huge"}));
    EXPECT_TRUE(read_config_file(directory, "Pump").ok());
}

// The bound lies far above any configuration file, and what is saved is always read back: a file of exactly
// MAX_CONFIG_FILE_SIZE bytes loads and one byte more does not; a save that would write more is refused, and
// the file it would have replaced stays whole.
TEST_F(ConfigFiles, WhatIsSavedIsReadBackAndALargerSaveIsRefused) {
    std::filesystem::create_directories(directory);
    const std::string text = protocol::stored_config_to_pretty_json(sample("x"));
    write_text(directory / "Padded.json", text + std::string(MAX_CONFIG_FILE_SIZE - text.size(), ' '));
    EXPECT_TRUE(read_config_file(directory, "Padded").ok());
    write_text(directory / "Padded.json", text + std::string(MAX_CONFIG_FILE_SIZE - text.size() + 1, ' '));
    const auto beyond = read_config_file(directory, "Padded");
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(protocol::config_store_error_display(beyond.error()),
              "io error on " + (directory / "Padded.json").string() + ": File too large (os error 27)");

    // A module name that makes the file exactly as large as is read back, and one character more.
    const std::size_t fixed = protocol::stored_config_to_pretty_json(with_version(sample(""), 1)).size();
    const StoredConfig largest = sample(std::string(MAX_CONFIG_FILE_SIZE - fixed, 'n'));
    ASSERT_TRUE(write_config_file(directory, "Pump", largest).ok());
    EXPECT_EQ(read_config_file(directory, "Pump").value(), with_version(largest, 1));
    const std::string saved = read_text(directory / "Pump.json");
    EXPECT_EQ(saved.size(), MAX_CONFIG_FILE_SIZE);

    const auto refused =
        write_config_file(directory, "Pump", sample(std::string(MAX_CONFIG_FILE_SIZE - fixed + 1, 'n')));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(protocol::config_store_error_display(refused.error()),
              "io error on " + (directory / "Pump.json").string() + ": File too large (os error 27)");
    EXPECT_EQ(read_text(directory / "Pump.json"), saved);
    EXPECT_EQ(entries(directory), (std::vector<std::string>{"Padded.json", "Pump.json"}));
}

// A process that this host cannot see may still be saving: another PID namespace or another machine on a
// shared folder. A temporary file is only taken for a killed save's when it is also old, far older than any
// save takes; a file dated ahead of this machine's clock (another machine's) is young.
TEST_F(ConfigFiles, OnlyAnOldTemporaryFileOfAProcessThatIsGoneIsRemoved) {
    using namespace std::chrono;
    const LiveProcess live;
    const std::string gone = std::to_string(ended_process());
    const std::string alive = std::to_string(live.pid());
    const struct {
        std::string owner;
        seconds age;
        bool removed;
    } cases[] = {
        {gone, 0s, false},
        {gone, minutes(9), false},
        {gone, minutes(11), true},
        {gone, hours(24 * 30), true},
        {gone, -hours(1), false},
        {alive, minutes(11), false},
        {alive, hours(24 * 30), false},
    };
    std::filesystem::create_directories(directory);
    std::vector<std::string> kept = {"Pump.json"};
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const std::string name = ".relvo-save-" + cases[index].owner + "-" + std::to_string(index) + "-7.tmp";
        write_text(directory / name, "partial");
        set_age(directory / name, cases[index].age);
        if (!cases[index].removed) {
            kept.push_back(name);
        }
    }
    std::sort(kept.begin(), kept.end());
    ASSERT_TRUE(write_config_file(directory, "Pump", sample("x")).ok());
    EXPECT_EQ(entries(directory), kept);
}

// A process that runs `body` as the first process of a PID namespace of its own, where no process of this
// namespace can be seen: kill() answers "no such process" for each of them, as it does for the processes of
// another machine that shares the folder. Ended when the object goes, if it is still running.
class InOwnPidNamespace {
public:
    static constexpr int NO_NAMESPACE = 77;  // the exit status when the namespace cannot be made here

    explicit InOwnPidNamespace(const std::function<int()>& body) : pid_(::fork()) {
        if (pid_ != 0) {
            return;
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        if (::unshare(CLONE_NEWPID) != 0) {
            ::_exit(NO_NAMESPACE);
        }
        const pid_t first = ::fork();  // the namespace's first process, its number 1
        if (first == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::_exit(body());
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100);
    }
    ~InOwnPidNamespace() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    InOwnPidNamespace(const InOwnPidNamespace&) = delete;
    InOwnPidNamespace& operator=(const InOwnPidNamespace&) = delete;

    // The body's exit status, once it has ended.
    int wait() {
        if (!status_) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        }
        return *status_;
    }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// Two programs that share one configurations folder from different PID namespaces (a sandbox, a container)
// cannot see each other's processes. A save over there must not take the temporary file of a save in progress
// over here for a killed save's, and the saves of both sides complete while they run at the same time.
TEST_F(ConfigFiles, ASaveInAnotherPidNamespaceNeverDisturbsASaveInProgress) {
    std::filesystem::create_directories(directory);
    // The temporary file of a save that this process has just begun, as a save over there finds it.
    const std::string in_progress = ".relvo-save-" + std::to_string(::getpid()) + "-0-7.tmp";
    write_text(directory / in_progress, "partial");
    InOwnPidNamespace one_save([&] { return write_config_file(directory, "Inside", sample("inside")).ok() ? 0 : 1; });
    const int one_save_status = one_save.wait();
    if (one_save_status == InOwnPidNamespace::NO_NAMESPACE) {
        GTEST_SKIP() << "no PID namespace can be made here (unshare(CLONE_NEWPID) needs CAP_SYS_ADMIN)";
    }
    ASSERT_EQ(one_save_status, 0);
    EXPECT_TRUE(std::filesystem::exists(directory / "Inside.json"));
    EXPECT_EQ(temporary_files(directory), std::vector<std::string>{in_progress});
    std::filesystem::remove(directory / in_progress);

    // Real saves on both sides at once: over there, small ones as fast as they go, each followed by the
    // sweep; over here, large ones, whose temporary files live a while.
    const auto stop = temp / "stop";
    InOwnPidNamespace inside([&] {
        bool all_saved = true;
        while (!std::filesystem::exists(stop)) {
            all_saved = write_config_file(directory, "Inside", sample("inside")).ok() && all_saved;
        }
        return all_saved ? 0 : 1;
    });
    std::filesystem::remove(directory / "Inside.json");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(directory / "Inside.json") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    const StoredConfig large = sample(std::string(std::size_t{512} << 10, 'n'));
    std::vector<std::string> failures;
    for (int round = 0; round < 20; ++round) {
        const auto saved = write_config_file(directory, "Outside", large);
        if (!saved.ok()) {
            failures.push_back(protocol::config_store_error_display(saved.error()));
        }
    }
    write_text(stop, "");
    EXPECT_EQ(inside.wait(), 0) << "a save over there failed";
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(read_text(directory / "Outside.json"), protocol::stored_config_to_pretty_json(with_version(large, 1)));
    EXPECT_EQ(temporary_files(directory), std::vector<std::string>{});
}

// Runs `call` in a child process of an unprivileged user ("nobody") and gives the text it returned, or nothing
// when the child could not become that user. Whoever is no root already is such a user: `call` then runs here.
template <class Call>
std::optional<std::string> run_as_unprivileged_user(Call call) {
    if (::geteuid() != 0) {
        return call();
    }
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) {
            ::_exit(1);
        }
        const std::string text = call();
        const bool whole = ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(whole ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// Only "no such file" means a configuration is not there. Any other failure to look the file up is told as
// what it is: a link that leads to itself, a file behind a folder that may not be searched.
TEST_F(ConfigFiles, OnlyAMissingFileIsNotFoundEveryOtherFailureIsAnIoError) {
    std::filesystem::create_directories(directory / "private");
    ASSERT_EQ(::symlink("loop.json", (directory / "loop.json").c_str()), 0);
    write_text(directory / "private" / "Locked.json", protocol::stored_config_to_pretty_json(sample("x")));
    ASSERT_EQ(::symlink("private/Locked.json", (directory / "Locked.json").c_str()), 0);
    ::chmod((directory / "private").c_str(), 0700);
    // Whoever runs the tests must reach the configurations directory to be refused beyond it.
    for (auto folder = directory; folder != temp.path().parent_path(); folder = folder.parent_path()) {
        ::chmod(folder.c_str(), 0755);
    }
    const std::string loop_text =
        "io error on " + (directory / "loop.json").string() + ": Too many levels of symbolic links (os error 40)";

    const auto loaded = read_config_file(directory, "loop");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(protocol::config_store_error_display(loaded.error()), loop_text);
    const auto deleted = delete_config_file(directory, "loop");
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(protocol::config_store_error_display(deleted.error()), loop_text);
    EXPECT_TRUE(std::filesystem::is_symlink(directory / "loop.json"));
    const auto listed = list_config_files(directory);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 2u);  // loop and Locked

    // Root may search any folder: the lookup through the private one is made by a process of another user.
    const auto as_other_user = run_as_unprivileged_user([&] {
        const auto locked = read_config_file(directory, "Locked");
        return locked.ok() ? std::string("read") : protocol::config_store_error_display(locked.error());
    });
    if (!as_other_user) {
        GTEST_SKIP() << "no unprivileged user to run the lookup as";
    }
    EXPECT_EQ(*as_other_user,
              "io error on " + (directory / "Locked.json").string() + ": Permission denied (os error 13)");
}

}  // namespace
}  // namespace relvo::config_store

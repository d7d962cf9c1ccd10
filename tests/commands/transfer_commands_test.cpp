/*
 * Tests the export, import and legacy-import commands against a temporary data directory, with the
 * file dialogs answered from a queue. Each case runs a command to its end through run_to_end on
 * the app's runtime and then checks three things: the recorded dialog requests, the files on disk,
 * and the error's display text or JSON payload. The fixture keeps saved configs under data/configs
 * and every dialog target under a separate folder. Each command that shows a dialog takes the next
 * queued answer, so a case pushes one answer, or std::nullopt for a cancel, per dialog in the
 * order the commands run.
 */
#include "commands/transfer_commands.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "config_store/config_files.hpp"
#include "json/writer.hpp"
#include "legacy_config/legacy_config.hpp"
#include "support/large_files.hpp"
#include "support/recording_app.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo::commands {
namespace {

using namespace std::chrono_literals;
using protocol::StoredConfig;
using shell::DialogKind;
using test_support::TempDir;
using ImportResult = Result<std::optional<StoredConfig>, protocol::CommandError>;

// The commands are tasks of the runtime. Here each runs to its end while the test waits, as the dispatcher's
// task would run it; named as the commands, so that the cases read as calls of them.
template <class T>
T run_to_end(test_support::RecordingApp& app, boost::asio::awaitable<T> task) {
    auto kept = [](boost::asio::awaitable<T> inner) -> boost::asio::awaitable<std::optional<T>> {
        co_return std::optional<T>(co_await std::move(inner));
    };
    // get() blocks the test thread until the task has finished on the runtime's executor, and it
    // rethrows any exception the task ended with.
    return *boost::asio::co_spawn(app.runtime().executor(), kept(std::move(task)), boost::asio::use_future).get();
}

// This wrapper and the two below shadow the commands of the same name inside this namespace, so a
// case calls the command with the app and gets its finished result.
Result<void, protocol::CommandError> export_config(test_support::RecordingApp& app, std::string name) {
    return run_to_end(app, commands::export_config(app, std::move(name)));
}

ImportResult import_config(test_support::RecordingApp& app) {
    return run_to_end(app, commands::import_config(app));
}

ImportResult import_legacy_config(test_support::RecordingApp& app) {
    return run_to_end(app, commands::import_legacy_config(app));
}

// Reads in binary mode, so the bytes are compared as written, with no newline translation.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The temporary stream truncates any existing file and closes once the statement ends, so the file
// is complete before the next line.
void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every call gives the same content apart from the version, so comparing a result with sample(n)
// also checks the version n.
StoredConfig sample(std::uint8_t version) {
    StoredConfig config;
    config.version = version;
    config.module_name = "Halle 3";
    config.channels[0].func = protocol::Func::Puls0;
    config.channels[0].t2 = {200, protocol::TimeBase::Min};
    config.watchdog = {100, 0xF0};
    return config;
}

// The JSON the page would receive for the error, in compact form so it can be compared as one
// string.
std::string payload_of(protocol::CommandError error) {
    return json::to_compact(protocol::error_to_json_value(std::move(error)));
}

std::string message_of(const protocol::CommandError& error) {
    return protocol::command_error_display(error);
}

// A command's error, or nothing when it succeeded.
template <class CommandResult>
std::optional<protocol::CommandError> failure_of(const CommandResult& result) {
    // Copies the error out, so the optional stays valid after the result is gone.
    return result.ok() ? std::nullopt : std::optional<protocol::CommandError>(result.error());
}

// temp is declared before configs and outside because members are initialised in declaration
// order, and both paths are built from temp.
class TransferCommands : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path configs = temp / "data" / "configs";
    std::filesystem::path outside = temp / "elsewhere";
    test_support::RecordingApp app;

    void SetUp() override {
        // The app resolves its data directory to temp/data, so saved configs are looked up in the
        // configs folder created below.
        app.set_app_data_dir(temp / "data");
        std::filesystem::create_directories(configs);
        std::filesystem::create_directories(outside);
    }
    // A saved file written by hand, so it may hold any version.
    void put_saved(const std::string& name, const StoredConfig& config) {
        // Writes the pretty JSON straight to disk, bypassing the app, so the version is whatever
        // the config holds.
        write_text(configs / (name + ".json"), protocol::stored_config_to_pretty_json(config));
    }
};

TEST_F(TransferCommands, ExportKeepsTheStoredVersion) {
    put_saved("Hall", sample(3));
    const auto target = outside / "hall export.json";
    // The queued path is the answer to the next dialog the app shows, here the save dialog of the
    // export.
    app.push_dialog_answer(target.string());
    ASSERT_TRUE(export_config(app, "Hall").ok());

    const auto requests = app.dialog_requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.kind, DialogKind::Save);
    EXPECT_EQ(request.filter.name, "JSON");
    EXPECT_EQ(request.filter.extensions, std::vector<std::string>{"json"});
    // The proposal is the saved name with ".json" appended.
    EXPECT_EQ(request.proposed_name, std::optional<std::string>("Hall.json"));

    // The export writes exactly the pretty JSON of the stored config, and parsing it back gives
    // version 3 unchanged.
    EXPECT_EQ(read_text(target), protocol::stored_config_to_pretty_json(sample(3)));
    EXPECT_EQ(protocol::stored_config_from_json_text(read_text(target)).value().version, 3);
}

TEST_F(TransferCommands, ExportReplacesAnExistingTargetWhole) {
    put_saved("Hall", sample(1));
    const auto target = outside / "old.json";
    // The 5000 bytes are longer than the export, so a write without truncation would leave a tail
    // of 'x' and the comparison would fail.
    write_text(target, std::string(5000, 'x'));
    app.push_dialog_answer(target.string());
    ASSERT_TRUE(export_config(app, "Hall").ok());
    EXPECT_EQ(read_text(target), protocol::stored_config_to_pretty_json(sample(1)));
}

TEST_F(TransferCommands, ExportProposesTheNameAsGiven) {
    put_saved("Pump", sample(1));
    app.push_dialog_answer(std::nullopt);
    // The saved file is named "Pump", and the export of " Pump " still succeeds, yet the proposal
    // keeps the spaces exactly as passed.
    ASSERT_TRUE(export_config(app, " Pump ").ok());
    ASSERT_EQ(app.dialog_requests().size(), 1u);
    EXPECT_EQ(app.dialog_requests().front().proposed_name, std::optional<std::string>(" Pump .json"));
}

TEST_F(TransferCommands, ExportOfAnUnknownNameShowsNoDialog) {
    const auto exported = export_config(app, "Nothing");
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(payload_of(exported.error()),
              R"({"code":"config_not_found","message":"config \"Nothing\" not found","values":{"name":"Nothing"}})");
    // An empty name and a name with a slash are refused as well, and none of the three failures
    // asks for a dialog.
    for (const char* refused : {"", "a/b"}) {
        EXPECT_FALSE(export_config(app, refused).ok());
    }
    EXPECT_TRUE(app.dialog_requests().empty());
}

TEST_F(TransferCommands, ExportToAnUnwritablePathNamesThatPath) {
    put_saved("Hall", sample(1));
    const auto target = outside / "missing folder" / "x.json";
    app.push_dialog_answer(target.string());
    const auto exported = export_config(app, "Hall");
    ASSERT_FALSE(exported.ok());
    // The parent folder does not exist, so creating the file fails, and the message names the
    // chosen path with the system's text.
    EXPECT_EQ(message_of(exported.error()),
              "io error on " + target.string() + ": No such file or directory (os error 2)");
    // I/O failures reach the page with the code "internal".
    EXPECT_TRUE(payload_of(exported.error()).starts_with(R"({"code":"internal",)"));
}

TEST_F(TransferCommands, CancelledDialogsAnswerNothing) {
    put_saved("Hall", sample(1));
    // Three cancels are queued, one for each of the three commands below, in the order they run.
    app.push_dialog_answer(std::nullopt);
    app.push_dialog_answer(std::nullopt);
    app.push_dialog_answer(std::nullopt);
    ASSERT_TRUE(export_config(app, "Hall").ok());
    const auto imported = import_config(app);
    ASSERT_TRUE(imported.ok());
    EXPECT_FALSE(imported->has_value());
    const auto legacy = import_legacy_config(app);
    ASSERT_TRUE(legacy.ok());
    EXPECT_FALSE(legacy->has_value());
    EXPECT_EQ(app.dialog_requests().size(), 3u);
    // A cancelled export writes nothing into the target folder.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST_F(TransferCommands, ImportAnswersTheFileAsItIs) {
    const auto source = outside / "in.json";
    std::string text = protocol::stored_config_to_json(sample(1));
    // The 11 characters of "version":1 are replaced by an unknown nested field and version 200;
    // the import still gives sample(200), so the extra field is ignored and any version value is
    // accepted.
    text.replace(text.find("\"version\":1"), 11, R"("comment":{"nested":[1,2,{}]},"version":200)");
    write_text(source, text);
    app.push_dialog_answer(source.string());
    const auto imported = import_config(app);
    ASSERT_TRUE(imported.ok());
    ASSERT_TRUE(imported->has_value());
    EXPECT_EQ(imported->value(), sample(200));

    const auto requests = app.dialog_requests();
    const auto& request = requests.front();
    EXPECT_EQ(request.kind, DialogKind::Open);
    EXPECT_EQ(request.filter.name, "JSON");
    EXPECT_EQ(request.filter.extensions, std::vector<std::string>{"json"});
    EXPECT_FALSE(request.proposed_name.has_value());
    // The import only answers the config, and the configs folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(configs));  // nothing is saved
}

TEST_F(TransferCommands, ImportOfSevenChannelsIsAParseError) {
    const auto source = outside / "seven.json";
    std::string text = protocol::stored_config_to_json(sample(1));
    // The last channel object starts at the last ",{"func""; erasing from there up to the closing
    // ']' leaves seven channels.
    const auto last_channel = text.rfind(",{\"func\"");
    text.erase(last_channel, text.find(']', last_channel) - last_channel);
    write_text(source, text);
    app.push_dialog_answer(source.string());
    const auto imported = import_config(app);
    ASSERT_FALSE(imported.ok());
    EXPECT_TRUE(payload_of(imported.error()).starts_with(R"({"code":"internal",)"));
    const std::string message = message_of(imported.error());
    // Only the start of the message is checked, because the column depends on the length of the
    // text.
    EXPECT_TRUE(message.starts_with("could not parse " + source.string() +
                                    ": invalid length 7, expected an array of length 8 at line 1 column "))
        << message;
}

TEST_F(TransferCommands, AFileThatVanishedIsAnIoError) {
    const auto source = outside / "gone.json";
    // The file is never created, so both imports fail on opening it, each taking one of the two
    // answers.
    app.push_dialog_answer(source.string());
    app.push_dialog_answer(source.string());
    const std::string expected = "io error on " + source.string() + ": No such file or directory (os error 2)";
    const auto imported = import_config(app);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(message_of(imported.error()), expected);
    const auto legacy = import_legacy_config(app);
    ASSERT_FALSE(legacy.ok());
    EXPECT_EQ(message_of(legacy.error()), expected);
}

TEST_F(TransferCommands, LegacyImportConverts) {
    // A zeroed image of the exact legacy size; only the fields set below carry values.
    std::vector<char> image(legacy_config::LEGACY_IMAGE_SIZE, 0);
    const std::string name = "Altanlage ";
    std::copy(name.begin(), name.end(), image.begin() + legacy_config::NAME_FIELD_OFFSET);
    for (std::size_t index = 0; index < 8; ++index) {
        // Each channel has an 8-byte record at CHANNEL_RECORDS_OFFSET + 8 * index; byte 1 gets bit
        // index, so channel 3 gets 1 << 3 = 8, which the test later reads back as its inputs.
        image[legacy_config::CHANNEL_RECORDS_OFFSET + 8 * index + 0] = 1;  // direct
        image[legacy_config::CHANNEL_RECORDS_OFFSET + 8 * index + 1] = static_cast<char>(1u << index);
        // Byte 7 is 0xFF only for channel 2; the test expects negate 255 there and 0 for channel
        // 3, whose byte holds 1.
        image[legacy_config::CHANNEL_RECORDS_OFFSET + 8 * index + 7] = index == 2 ? '\xFF' : '\x01';
    }
    // Every byte from offset 157 to the end is filled with 0x42, and the watchdog still comes out
    // as {0, 0}.
    for (std::size_t offset = 157; offset < image.size(); ++offset) {
        image[offset] = '\x42';  // the watchdog and everything else in the old file is not taken over
    }
    const auto source = outside / "anlage.cfg";
    write_text(source, std::string_view(image.data(), image.size()));
    app.push_dialog_answer(source.string());
    const auto imported = import_legacy_config(app);
    ASSERT_TRUE(imported.ok());
    ASSERT_TRUE(imported->has_value());
    const auto& config = imported->value();
    EXPECT_EQ(config.version, 1);
    // The trailing space of the stored name is dropped.
    EXPECT_EQ(config.module_name, "Altanlage");
    // Parenthesised so that the braces' comma is not taken as a macro argument separator.
    EXPECT_EQ(config.watchdog, (protocol::Watchdog{0, 0}));
    EXPECT_EQ(config.channels[3].inputs, 8);
    EXPECT_EQ(config.channels[2].negate, 255);
    EXPECT_EQ(config.channels[3].negate, 0);

    const auto requests = app.dialog_requests();
    const auto& request = requests.front();
    EXPECT_EQ(request.kind, DialogKind::Open);
    EXPECT_EQ(request.filter.name, "Legacy config");
    EXPECT_EQ(request.filter.extensions, std::vector<std::string>{"cfg"});
    EXPECT_FALSE(request.proposed_name.has_value());
    EXPECT_TRUE(std::filesystem::is_empty(configs));  // the page saves it, not the import
}

TEST_F(TransferCommands, LegacyConversionFailureIsInternalNamingThePath) {
    // Two cases are wrong in size and one is of the right size but has func byte 9 in channel 4's
    // record; each one must end in the same message form.
    const struct {
        std::string content;
        std::string ending;
    } cases[] = {
        {std::string(12, 'x'), "expected 985 bytes, got 12"},
        {"", "expected 985 bytes, got 0"},
        {[] {
             std::string image(legacy_config::LEGACY_IMAGE_SIZE, '\0');
             image[legacy_config::CHANNEL_RECORDS_OFFSET + 8 * 4] = 9;
             return image;
         }(),
         "invalid func enum value 9"},
    };
    for (const auto& failure : cases) {
        const auto source = outside / "old.cfg";
        write_text(source, failure.content);
        app.push_dialog_answer(source.string());
        const auto imported = import_legacy_config(app);
        ASSERT_FALSE(imported.ok()) << failure.ending;
        // Conversion failures use the "io error on" prefix too, followed by the converter's own
        // text.
        const std::string message = "io error on " + source.string() + ": " + failure.ending;
        EXPECT_EQ(message_of(imported.error()), message);
        // The expected payload is built with json::write_string, so any character in the path that
        // needs escaping is escaped the same way the command escapes it.
        std::string expected = R"({"code":"internal","message":)";
        json::write_string(expected, message);
        expected += R"(,"values":{"detail":)";
        json::write_string(expected, message);
        expected += "}}";
        EXPECT_EQ(payload_of(imported.error()), expected);
    }
}

// The imports read on a runtime worker: a named pipe picked in the dialog would hold that worker in open()
// for good, and /dev/zero would be read until the memory runs out. Both are refused at once, as I/O errors
// on the chosen path.
TEST_F(TransferCommands, ANamedPipeOrADevicePickedInAnImportDialogIsRefusedAtOnce) {
    using Import = ImportResult (*)(test_support::RecordingApp&);
    // Both imports are run through the same checks; the extension matches each dialog's filter.
    const struct {
        const char* command;
        Import import;
        const char* extension;
    } cases[] = {
        {"import_config", &import_config, "json"},
        {"import_legacy_config", &import_legacy_config, "cfg"},
    };
    for (const auto& command : cases) {
        // A fresh pipe per command, removed when this iteration's object goes out of scope.
        const test_support::NamedPipe pipe(outside /
                                           (std::string("pipe-") + command.command + "." + command.extension));
        app.push_dialog_answer(pipe.path().string());
        // The case requires an answer within 10 s; an empty result means the import did not return
        // in that time.
        const auto from_pipe = test_support::answer_within(10s, pipe, [&] { return command.import(app); });
        ASSERT_TRUE(from_pipe.has_value()) << command.command;
        ASSERT_FALSE(from_pipe->ok()) << command.command;
        EXPECT_EQ(message_of(from_pipe->error()), "io error on " + pipe.path().string() + ": not a regular file")
            << command.command;
        EXPECT_TRUE(payload_of(from_pipe->error()).starts_with(R"({"code":"internal",)")) << command.command;
    }
    // Only now that pipes are refused: a reader that took the endless device would fill the memory.
    for (const auto& command : cases) {
        const auto link = outside / (std::string("zero-") + command.command + "." + command.extension);
        // The dialog answer is the link, so the message must name the link path and not its
        // target.
        test_support::link_to_endless_device(link);
        app.push_dialog_answer(link.string());
        const auto from_device = command.import(app);
        ASSERT_FALSE(from_device.ok()) << command.command;
        EXPECT_EQ(message_of(from_device.error()), "io error on " + link.string() + ": not a regular file")
            << command.command;
    }
}

// The peak memory of this process so far, in bytes.
std::size_t peak_memory() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss counts kilobytes on Linux, hence the factor 1024.
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024u;
}

// A legacy file has exactly 985 bytes; one of another size is refused by its size alone. A 1 GiB file (a
// sparse one, so it takes no disk) must not be read into memory first.
TEST_F(TransferCommands, ALegacyFileOfAnotherSizeIsRefusedWithoutBeingRead) {
    const auto source = outside / "huge.cfg";
    // An empty file extended with truncate is sparse: it reports 1 GiB (1 << 30 = 1073741824
    // bytes) without using that much disk.
    std::ofstream(source, std::ios::binary).close();
    constexpr off_t ONE_GIBIBYTE = off_t{1} << 30;
    ASSERT_EQ(::truncate(source.c_str(), ONE_GIBIBYTE), 0);
    const std::size_t peak_before = peak_memory();

    app.push_dialog_answer(source.string());
    const auto imported = import_legacy_config(app);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(message_of(imported.error()), "io error on " + source.string() + ": expected 985 bytes, got 1073741824");
    // Peak memory never decreases, so the difference is at least zero; reading the 1 GiB file
    // would push it far past 64 MiB.
    EXPECT_LT(peak_memory() - peak_before, std::size_t{64} << 20) << "the file was read into memory";
}

// A file whose name is not UTF-8 (a Latin-1 "caf\xE9") is read and written under its own bytes; where its path
// becomes text, each ill-formed subpart shows as U+FFFD, so the payload the page gets is well-formed.
TEST_F(TransferCommands, NamesThatAreNotUtf8AreUsedAsTheyAreAndShownWithReplacementCharacters) {
    const auto folder = outside / "caf\xE9";
    std::filesystem::create_directories(folder);
    // U+FFFD is encoded in UTF-8 as EF BF BD, so this is the folder path as it should appear in
    // messages, with the single Latin-1 byte replaced.
    const std::string shown = (outside / "caf\xEF\xBF\xBD").string();

    put_saved("Hall", sample(2));
    app.push_dialog_answer((folder / "r\xE9gler.json").string());
    ASSERT_TRUE(export_config(app, "Hall").ok());
    // The file is created under the raw Latin-1 bytes and is read back under them as well.
    EXPECT_EQ(read_text(folder / "r\xE9gler.json"), protocol::stored_config_to_pretty_json(sample(2)));
    app.push_dialog_answer((folder / "r\xE9gler.json").string());
    const auto imported = import_config(app);
    ASSERT_TRUE(imported.ok()) << message_of(imported.error());
    EXPECT_EQ(imported.value(), std::optional<StoredConfig>(sample(2)));

    write_text(folder / "leer.json", "");
    write_text(folder / "kurz.cfg", std::string(12, 'x'));
    using Command = std::optional<protocol::CommandError> (*)(test_support::RecordingApp&);
    // Each case picks a path inside the Latin-1 folder and expects the full message with the
    // replacement character in place of each ill-formed byte.
    const struct {
        std::string chosen;  // inside the Latin-1 folder
        Command command;
        std::string message;
    } cases[] = {
        {"leer.json", [](test_support::RecordingApp& a) { return failure_of(import_config(a)); },
         "could not parse " + shown + "/leer.json: EOF while parsing a value at line 1 column 0"},
        {"fort\xE9.json", [](test_support::RecordingApp& a) { return failure_of(import_config(a)); },
         "io error on " + shown + "/fort\xEF\xBF\xBD.json: No such file or directory (os error 2)"},
        {"kurz.cfg", [](test_support::RecordingApp& a) { return failure_of(import_legacy_config(a)); },
         "io error on " + shown + "/kurz.cfg: expected 985 bytes, got 12"},
        {"nirgends/x\xE9\xE9.json", [](test_support::RecordingApp& a) { return failure_of(export_config(a, "Hall")); },
         "io error on " + shown + "/nirgends/x\xEF\xBF\xBD\xEF\xBF\xBD.json: No such file or directory (os error 2)"},
    };
    for (const auto& failure : cases) {
        app.push_dialog_answer((folder / failure.chosen).string());
        const auto error = failure.command(app);
        ASSERT_TRUE(error) << failure.message;
        EXPECT_EQ(message_of(*error), failure.message);
        // Plain concatenation matches only because these messages contain no character that the
        // JSON writer escapes; the replacement characters pass through as UTF-8.
        std::string expected = R"({"code":"internal","message":")" + failure.message + R"(","values":{"detail":")" +
                               failure.message + R"("}})";
        EXPECT_EQ(payload_of(*error), expected);
    }
}

// No fixture here: the data directory fails to resolve from the start.
TEST(TransferCommandsUnresolved, ExportNeedsTheDirectoryImportsDoNot) {
    test_support::RecordingApp app;
    app.set_app_data_failure("unknown path");
    // The export fails with ConfigDirUnresolved carrying the failure text, and it fails before any
    // dialog is shown.
    EXPECT_EQ(export_config(app, "x").error(), protocol::CommandError{protocol::ConfigDirUnresolved{"unknown path"}});
    EXPECT_TRUE(app.dialog_requests().empty());
    app.push_dialog_answer(std::nullopt);
    // An import shows its dialog without the data directory, and cancelling it is a success.
    EXPECT_TRUE(import_config(app).ok());
}

// Sparse files of 2 GiB and 100 GiB picked in the import dialog: refused by their size alone, at once, with
// the system's text for that case, and without taking memory.
TEST_F(TransferCommands, AFileFarTooLargePickedInTheImportDialogIsRefusedByItsSizeAtOnce) {
    const std::uint64_t peak_before = test_support::peak_memory();
    // Both sizes are far above the import bound; 100 GiB also checks that the size is handled in
    // 64 bits.
    for (const std::uint64_t size : {2 * test_support::GIBIBYTE, 100 * test_support::GIBIBYTE}) {
        const auto source = outside / ("large-" + std::to_string(size) + ".json");
        test_support::make_sparse_file(source, size);
        app.push_dialog_answer(source.string());
        const auto started = std::chrono::steady_clock::now();
        const auto imported = import_config(app);
        // Under one second, so the size alone must decide the refusal, without reading the file.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << size;
        ASSERT_FALSE(imported.ok()) << size;
        EXPECT_EQ(message_of(imported.error()), "io error on " + source.string() + ": File too large (os error 27)");
        EXPECT_TRUE(payload_of(imported.error()).starts_with(R"({"code":"internal",)"));
    }
    // The margin is measured over both files together, starting from the peak before the loop.
    EXPECT_LT(test_support::peak_memory() - peak_before, test_support::FLAT_MEMORY_MARGIN) << "a file was read";
}

// A named pipe chosen in the save dialog: opening it for writing the usual way would wait for a reader for
// good. It is refused at once, before anything is opened or written, whether or not someone reads it.
TEST_F(TransferCommands, AnExportOntoANamedPipeIsRefusedAtOnceAndLeavesThePipeAlone) {
    put_saved("Hall", sample(1));
    const auto target = outside / "pipe.json";
    // A real FIFO at the chosen path, readable and writable by the owner only.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    const std::string refused = "io error on " + target.string() + ": not a regular file";

    app.push_dialog_answer(target.string());
    // The export runs on another thread, so a blocked open cannot hang the test thread past the
    // timeout.
    auto exported = std::async(std::launch::async, [&] { return failure_of(export_config(app, "Hall")); });
    if (exported.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "no answer within 10 s: the export waits in open() on " << target;
        // A reader lets the stuck open go on; it stays until the export has written and closed.
        const int rescue = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        exported.wait();
        ::close(rescue);
    }
    // With no reader present, the export must still be refused with the "not a regular file"
    // message.
    const auto without_reader = exported.get();
    ASSERT_TRUE(without_reader.has_value());
    EXPECT_EQ(message_of(*without_reader), refused);
    EXPECT_TRUE(payload_of(*without_reader).starts_with(R"({"code":"internal",)"));

    // With a reader on the other end an open would not wait: the export is refused all the same and the
    // reader gets nothing.
    const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening the read end without blocking succeeds even with no writer present, so from here on
    // a writer's open would not wait.
    ASSERT_GE(reader, 0);
    app.push_dialog_answer(target.string());
    const auto with_reader = failure_of(export_config(app, "Hall"));
    char byte = 0;
    // Non-blocking, so the read returns 0 or -1 when nothing was written; a positive count means
    // the export wrote into the pipe.
    const ssize_t got = ::read(reader, &byte, 1);
    ::close(reader);
    ASSERT_TRUE(with_reader.has_value());
    EXPECT_EQ(message_of(*with_reader), refused);
    EXPECT_LE(got, 0) << "the export wrote into the pipe";

    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The path is still a FIFO, so the export did not replace it with a regular file.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A stored file in compact form, just within the bound, takes more room in the pretty form of an export: such
// an export could not be imported again, so it is refused and the chosen file stays as it was.
TEST_F(TransferCommands, AnExportTooLargeToBeImportedAgainIsRefused) {
    // fixed is the compact JSON's length without the name, so a name of MAX_CONFIG_FILE_SIZE -
    // fixed 'n' characters, which need no escaping, makes the compact file exactly
    // MAX_CONFIG_FILE_SIZE bytes.
    const std::size_t fixed = protocol::stored_config_to_json(sample(1)).size() - sample(1).module_name.size();
    StoredConfig large = sample(1);
    large.module_name = std::string(config_store::MAX_CONFIG_FILE_SIZE - fixed, 'n');
    write_text(configs / "Large.json", protocol::stored_config_to_json(large));
    const auto target = outside / "large.json";
    // The old content must survive the refused export unchanged.
    write_text(target, "old");
    app.push_dialog_answer(target.string());
    const auto exported = export_config(app, "Large");
    ASSERT_FALSE(exported.ok());
    // The refusal uses the system's "File too large" text and names the chosen target.
    EXPECT_EQ(message_of(exported.error()), "io error on " + target.string() + ": File too large (os error 27)");
    EXPECT_EQ(read_text(target), "old");
}

}  // namespace
}  // namespace relvo::commands

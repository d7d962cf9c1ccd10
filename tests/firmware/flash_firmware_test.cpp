#include "firmware/flash_firmware.hpp"

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/module_commands.hpp"
#include "commands/serial_commands.hpp"
#include "firmware/boot_loader_protocol.hpp"
#include "json/writer.hpp"
#include "serial/link.hpp"
#include "support/large_files.hpp"
#include "support/link_fixture.hpp"
#include "support/recording_app.hpp"
#include "support/sim_boot_loader.hpp"
#include "support/sim_module.hpp"
#include "support/temp_dir.hpp"

namespace relvo::firmware {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::BootLoaderScript;
using test_support::SimRecordAnswer;

const std::string PROBE(1, static_cast<char>(PROBE_BYTE));

std::string probes(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += PROBE;
    }
    return bytes;
}

std::string record(const std::string& line) {
    return "\xE3" + line + "\r";
}

BootLoaderScript ready_after(std::size_t ignored_probes) {
    BootLoaderScript script;
    script.ignored_probes = ignored_probes;
    return script;
}

BootLoaderScript answering(std::vector<SimRecordAnswer> answers) {
    BootLoaderScript script;
    script.answers = std::move(answers);
    return script;
}

std::string payload_json(const FlashError& error) {
    return json::to_compact(error_to_json_value(error));
}

// Another program that takes the port as soon as the link lets go of it, and holds it until the test ends.
class PortHolder {
public:
    explicit PortHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        const char* device = path.c_str();
        pid_t child = ::fork();
        if (child == 0) {
            // Only async-signal-safe calls here. Drop every inherited descriptor first, the link's port among
            // them: an inherited copy would share the link's lock and keep it alive.
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != ready[1]) {
                    ::close(fd);
                }
            }
            const timespec pause{0, 2'000'000};
            for (int attempt = 0; attempt < 2500; ++attempt) {
                const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    const char held = 'h';
                    [[maybe_unused]] const auto ignored = ::write(ready[1], &held, 1);
                    for (;;) {
                        ::pause();
                    }
                }
                if (fd >= 0) {
                    ::close(fd);
                }
                ::nanosleep(&pause, nullptr);
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        pid_ = child;
        ready_ = ready[0];
    }
    ~PortHolder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (ready_ >= 0) {
            ::close(ready_);
        }
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool held_within(std::chrono::milliseconds wait) const {
        pollfd watched{ready_, POLLIN, 0};
        return ::poll(&watched, 1, static_cast<int>(wait.count())) == 1;
    }

private:
    pid_t pid_ = -1;
    int ready_ = -1;
};

class FlashFirmwareTest : public testing::Test {
protected:
    void install_boot_loader(BootLoaderScript script) { boot_loader_.emplace(module_, std::move(script)); }

    template <class T>
    std::future<std::optional<T>> start(asio::awaitable<T> task) {
        auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
            co_return std::optional<T>(co_await std::move(inner));
        };
        return asio::co_spawn(app_.runtime().executor(), wrapped(std::move(task)), asio::use_future);
    }

    template <class T>
    T finish(std::future<std::optional<T>>& future, std::chrono::seconds limit = 20s) {
        if (future.wait_for(limit) != std::future_status::ready) {
            ADD_FAILURE() << "the task did not end in time" << debug_state();
            std::abort();  // its frame still refers to this fixture
        }
        return *future.get();
    }

    // What the module and the boot loader had seen, for a task that never ended.
    std::string debug_state() const {
        std::string text = "; lines:";
        for (const auto& line : module_.received_lines()) {
            text += " [" + line + "]";
        }
        if (boot_loader_) {
            text += "; probes " + std::to_string(boot_loader_->probe_count()) + ", records " +
                    std::to_string(boot_loader_->records().size());
        }
        for (const auto& event : app_.events()) {
            text += "; " + event.name;
        }
        return text;
    }

    void connect() {
        const std::size_t lines_before = module_.received_lines().size();
        const std::size_t watchdogs_before = app_.events_named("module://watchdog").size();
        auto answer = start(commands::connect(app_.handle(), state_, module_.port_path()));
        const auto connected = finish(answer);
        ASSERT_TRUE(connected.ok()) << protocol::serial_error_display(connected.error());
        ASSERT_TRUE(module_.wait_for_lines(lines_before + 1, 2s)) << "no Q reached the module";
        // The module's whole answer to "Q" has reached the link (its watchdog line comes last). Bytes still
        // waiting in the port when the upload takes it over would be read as answers to its probes.
        ASSERT_TRUE(app_.wait_for_count("module://watchdog", watchdogs_before + 1, 2s));
    }

    std::future<std::optional<Result<bool, FlashError>>> start_flash() {
        return start(flash_firmware(app_.handle(), state_, cancel_));
    }

    Result<bool, FlashError> flash() {
        auto answer = start_flash();
        return finish(answer);
    }

    std::optional<std::string> connected_port_name() {
        auto answer = start(serial::connected_port_name(state_));
        return finish(answer);
    }

    // Writes the file and makes it the answer of the next dialog.
    std::string choose_file(const std::string& content) {
        const std::string path = (dir_ / "firmware.hex").string();
        std::ofstream(path, std::ios::binary) << content;
        app_.push_dialog_answer(path);
        return path;
    }

    // The upload has let go of the port and left the link closed: a new connect to the same port works.
    void expect_port_released() {
        EXPECT_EQ(connected_port_name(), std::nullopt);
        const std::string port_json = "\"" + module_.port_path() + "\"";
        EXPECT_EQ(app_.payloads_of("serial://disconnected"), std::vector<std::string>{port_json});
        auto answer = start(commands::connect(app_.handle(), state_, module_.port_path()));
        const auto reconnected = finish(answer);
        EXPECT_TRUE(reconnected.ok()) << protocol::serial_error_display(reconnected.error());
    }

    std::vector<std::string> progress() const { return app_.payloads_of("flash://progress"); }

    // For checks that something was NOT sent: bytes written before the answer reach the module within a
    // fraction of a millisecond; give them ample time before looking.
    static void let_the_wire_settle() { std::this_thread::sleep_for(50ms); }

    test_support::RecordingApp app_;  // first, so it goes last: its workers may still run the tasks
    test_support::SimModule module_;
    std::optional<test_support::SimBootLoader> boot_loader_;
    std::shared_ptr<serial::SerialState> state_ = std::make_shared<serial::SerialState>();
    std::shared_ptr<FlashCancel> cancel_ = std::make_shared<FlashCancel>();
    test_support::TempDir dir_;
};

TEST_F(FlashFirmwareTest, WithoutALinkFailsNotConnectedBeforeAnyDialog) {
    install_boot_loader({});
    cancel_->cancelled.store(true);
    const auto answer = flash();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()), R"j({"code":"not_connected","message":"not connected"})j");
    EXPECT_TRUE(app_.dialog_requests().empty());
    EXPECT_TRUE(cancel_->cancelled.load());
}

TEST_F(FlashFirmwareTest, AClosedDialogAnswersFalseAndLeavesTheLinkAndTheModuleAlone) {
    install_boot_loader({});
    connect();
    cancel_->cancelled.store(true);
    app_.push_dialog_answer(std::nullopt);

    const auto answer = flash();
    ASSERT_TRUE(answer.ok());
    EXPECT_FALSE(answer.value());

    const auto requests = app_.dialog_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, shell::DialogKind::Open);
    EXPECT_EQ(requests[0].filter.name, "Intel HEX");
    EXPECT_EQ(requests[0].filter.extensions, std::vector<std::string>{"hex"});
    EXPECT_EQ(requests[0].proposed_name, std::nullopt);
    EXPECT_EQ(connected_port_name(), module_.port_path());
    EXPECT_TRUE(app_.events_named("serial://disconnected").empty());
    EXPECT_EQ(module_.state().reboot_count, 0);
    EXPECT_TRUE(cancel_->cancelled.load());

    // The link still carries lines both ways.
    module_.send_line("I@A");
    EXPECT_TRUE(app_.wait_for_event("serial://line", 2s, std::string(R"j("I@A")j")).has_value());
}

TEST_F(FlashFirmwareTest, ThreeRecordsAreSentAfterTheBootLoaderAnswersWithProgressForEach) {
    install_boot_loader(ready_after(2));
    connect();
    const std::vector<std::string> lines = {":020000040000FA", ":10000000000102030405060708090A0B0C0D0E0F78",
                                            ":00000001FF"};
    choose_file(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");

    const auto answer = flash();
    ASSERT_TRUE(answer.ok()) << flash_error_display(answer.error());
    EXPECT_TRUE(answer.value());

    EXPECT_EQ(progress(), (std::vector<std::string>{R"j({"current":1,"total":3})j", R"j({"current":2,"total":3})j",
                                                    R"j({"current":3,"total":3})j"}));
    // The module got "X" on its link line protocol, then the boot loader saw three probes (two ignored), the
    // records and the closing reboot line, and nothing else.
    ASSERT_TRUE(boot_loader_->wait_for_reboots(1, 1s));
    EXPECT_EQ(module_.received_lines(), (std::vector<std::string>{"Q", "X"}));
    EXPECT_EQ(boot_loader_->received_bytes(),
              probes(3) + record(lines[0]) + record(lines[1]) + record(lines[2]) + "X\r");
    EXPECT_EQ(boot_loader_->reboots_in_boot_loader(), 1u);
    EXPECT_FALSE(cancel_->cancelled.load());
    expect_port_released();
}

TEST_F(FlashFirmwareTest, CrLfLinesGoOutWithoutTheFilesCrAndEveryAcknowledgementCounts) {
    // Every byte of the acknowledgement set, the ready byte included, takes a record.
    install_boot_loader(
        answering({SimRecordAnswer::with_byte(0xE0), SimRecordAnswer::with_byte(0xE1), SimRecordAnswer::with_byte(0xE7),
                   SimRecordAnswer::with_byte(0xED), SimRecordAnswer::with_byte(READY_BYTE)}));
    connect();
    choose_file(":01\r\n:02\r\n:03\r\n:04\r\n:05");

    const auto answer = flash();
    ASSERT_TRUE(answer.ok()) << flash_error_display(answer.error());
    EXPECT_TRUE(answer.value());
    EXPECT_EQ(boot_loader_->records(), (std::vector<std::string>{":01", ":02", ":03", ":04", ":05"}));
    EXPECT_EQ(progress().size(), 5u);
    EXPECT_EQ(progress().back(), R"j({"current":5,"total":5})j");
    expect_port_released();
}

// What the dialog answers when the case gives no content.
enum class ChosenWithoutContent { missing_file, named_pipe };

struct BadFileCase {
    const char* name;
    std::optional<std::string> content;  // nothing: the chosen path is `without_content`
    std::vector<std::string> records_sent;
    FlashError error;
    std::string payload;
    ChosenWithoutContent without_content = ChosenWithoutContent::missing_file;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

class FlashFirmwareBadFile : public FlashFirmwareTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(FlashFirmwareBadFile, FailsAfterTheBootLoaderAnsweredWithoutTheClosingReboot) {
    const auto& c = GetParam();
    install_boot_loader({});
    connect();
    if (c.content) {
        choose_file(*c.content);
    } else if (c.without_content == ChosenWithoutContent::named_pipe) {
        // Nothing ever writes to it: a reader that opens it as a file waits for good.
        const auto pipe = dir_ / "pipe.hex";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        app_.push_dialog_answer(pipe.string());
    } else {
        app_.push_dialog_answer((dir_ / "vanished.hex").string());
    }

    const auto answer = flash();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), c.error) << flash_error_display(answer.error());
    EXPECT_EQ(payload_json(answer.error()), c.payload);
    // The file was read only once the boot loader was ready: a file read first would fail before any probe.
    // (A busy machine may let the boot loader's answer come after the 100 ms wait, and a second probe follow.)
    EXPECT_GE(boot_loader_->probe_count(), 1u);
    let_the_wire_settle();
    EXPECT_EQ(boot_loader_->records(), c.records_sent);
    EXPECT_EQ(boot_loader_->reboots_in_boot_loader(), 0u);
    EXPECT_EQ(progress().size(), c.records_sent.size());
    expect_port_released();
}

using E = FlashError;

// A case a line, as laid out by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, FlashFirmwareBadFile,
    testing::Values(
        BadFileCase{"empty_file", "", {}, {E::FlashEmptyFile{}},
                    R"j({"code":"flash_empty_file","message":"hex file is empty"})j"},
        BadFileCase{"lone_lf", "\n", {}, {E::FlashEmptyLine{1}},
                    R"j({"code":"flash_bad_line","message":"empty line 1","values":{"line":"1"}})j"},
        BadFileCase{"empty_last_line_after_valid_records", ":01\n:02\n\n", {":01", ":02"}, {E::FlashEmptyLine{3}},
                    R"j({"code":"flash_bad_line","message":"empty line 3","values":{"line":"3"}})j"},
        BadFileCase{"line_starting_with_a_space", ":01\n :02\n:03\n", {":01"}, {E::FlashMissingColon{2}},
                    R"j({"code":"flash_bad_line","message":"missing colon on line 2","values":{"line":"2"}})j"},
        BadFileCase{"invalid_utf8", ":01\n:0\xFF\n", {}, {E::ReadFileFailed{IoError::of_kind(io_kind::INVALID_UTF8)}},
                    R"j({"code":"read_file_failed","message":"could not read hex file: stream did not contain )j"
                    R"j(valid UTF-8","values":{"detail":"stream did not contain valid UTF-8"}})j"},
        BadFileCase{"missing_file", std::nullopt, {}, {E::ReadFileFailed{IoError::from_errno(ENOENT)}},
                    R"j({"code":"read_file_failed","message":"could not read hex file: No such file or directory )j"
                    R"j((os error 2)","values":{"detail":"No such file or directory (os error 2)"}})j"},
        BadFileCase{"named_pipe", std::nullopt, {}, {E::ReadFileFailed{IoError::of_kind("not a regular file")}},
                    R"j({"code":"read_file_failed","message":"could not read hex file: not a regular file",)j"
                    R"j("values":{"detail":"not a regular file"}})j",
                    ChosenWithoutContent::named_pipe}),
    [](const testing::TestParamInfo<BadFileCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST_F(FlashFirmwareTest, AByteOutsideTheAcknowledgementSetEndsTheUploadWithBadResponse) {
    install_boot_loader(answering({SimRecordAnswer::with_byte(0xE0), SimRecordAnswer::with_byte(0x00)}));
    connect();
    choose_file(":01\n:02\n:03\n");

    const auto answer = flash();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()),
              R"j({"code":"flash_bad_response","message":"unexpected response 0x00 on line 2",)j"
              R"j("values":{"byte":"0x00","line":"2"}})j");
    EXPECT_EQ(boot_loader_->records(), (std::vector<std::string>{":01", ":02"}));
    EXPECT_EQ(progress(), std::vector<std::string>{R"j({"current":1,"total":3})j"});
    let_the_wire_settle();
    EXPECT_EQ(boot_loader_->reboots_in_boot_loader(), 0u);
    expect_port_released();
}

TEST_F(FlashFirmwareTest, ASilentBootLoaderTimesOutFiveSecondsAfterTheRecord) {
    install_boot_loader(answering({SimRecordAnswer::with_byte(0xE0), SimRecordAnswer::silence()}));
    connect();
    choose_file(":01\n:02\n:03\n");

    auto pending = start_flash();
    const auto answer = finish(pending);
    const auto answered = Clock::now();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()),
              R"j({"code":"flash_timeout","message":"timeout waiting for response on line 2",)j"
              R"j("values":{"line":"2"}})j");
    const auto timings = boot_loader_->record_timings();
    ASSERT_EQ(timings.size(), 2u);
    const auto waited = answered - timings[1].completed;
    EXPECT_GE(waited, 4900ms);
    EXPECT_LT(waited, 5900ms);  // a busy machine adds scheduling delay, not whole seconds
    expect_port_released();
}

TEST_F(FlashFirmwareTest, ACancelDuringTheSearchForTheBootLoaderEndsItWithinOnePass) {
    install_boot_loader(ready_after(BootLoaderScript::NEVER_READY));
    connect();
    choose_file(":01\n");
    auto pending = start_flash();
    ASSERT_TRUE(boot_loader_->wait_for_probes(3, 5s));

    const auto cancelled_at = Clock::now();
    const std::size_t probes_before = boot_loader_->probe_count();
    cancel_flash(*cancel_);
    const auto answer = finish(pending);
    const auto waited = Clock::now() - cancelled_at;

    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()), R"j({"code":"flash_cancelled","message":"cancelled by user"})j");
    // One pass is a probe, up to 100 ms of waiting and a 100 ms pause: the probe count shows it ended within one
    // pass; the time only shows that it did not wait for anything else.
    EXPECT_LT(waited, 1000ms);
    EXPECT_LE(boot_loader_->probe_count(), probes_before + 1);
    EXPECT_TRUE(boot_loader_->records().empty());
    EXPECT_TRUE(cancel_->cancelled.load());  // stays set until the next upload clears it
    expect_port_released();
}

TEST_F(FlashFirmwareTest, ACancelGivenBeforeTheUploadProperBeginsHasNoEffect) {
    install_boot_loader({});
    connect();
    choose_file(":01\n:02\n");
    // Once before the command, once while it pauses after closing the link (the disconnect event comes
    // from the link's reader right after the close, half a second before the flag is cleared).
    cancel_flash(*cancel_);
    app_.set_emit_hook([this](const test_support::RecordedEvent& event) {
        if (event.name == "serial://disconnected") {
            cancel_flash(*cancel_);
        }
    });

    const auto answer = flash();
    app_.set_emit_hook(nullptr);
    ASSERT_TRUE(answer.ok()) << flash_error_display(answer.error());
    EXPECT_TRUE(answer.value());
    EXPECT_EQ(boot_loader_->records(), (std::vector<std::string>{":01", ":02"}));
    EXPECT_FALSE(cancel_->cancelled.load());
}

TEST_F(FlashFirmwareTest, APortTakenByAnotherProgramAfterTheLinkClosedGivesCouldNotOpen) {
    install_boot_loader({});
    connect();
    choose_file(":01\n");
    const PortHolder other_program(module_.port_path());

    const auto answer = flash();
    ASSERT_TRUE(other_program.held_within(0ms)) << "the other program never got the port";
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()),
              R"j({"code":"could_not_open","message":"could not open port: Device or resource busy (os error 16)",)j"
              R"j("values":{"detail":"Device or resource busy (os error 16)","port":")j" +
                  module_.port_path() + R"j("}})j");
    EXPECT_EQ(connected_port_name(), std::nullopt);  // the link stays closed
    let_the_wire_settle();
    EXPECT_EQ(module_.received_lines(), std::vector<std::string>{"Q"});  // no reboot line went out
}

// The module held the link's output with XOFF, so a ping still waits in its write when the upload takes the
// port: closing the link ends the ping, and the upload finds the port free. The ping never reaches the module.
TEST_F(FlashFirmwareTest, ASendHeldByXoffEndsWhenTheUploadTakesThePort) {
    install_boot_loader({});
    connect();
    module_.send_raw(
        "\x13"
        "Vheld\r");
    ASSERT_TRUE(app_.wait_for_event("serial://line", 2s, std::string(R"j("Vheld")j")));
    const auto connection = state_->slot;  // read after connect answered: nothing else touches the slot
    ASSERT_TRUE(connection);
    auto pinged = start(commands::ping(state_));
    ASSERT_TRUE(test_support::wait_until([&] { return !connection->writer.try_lock(); }, 2s));
    choose_file(":01\n");

    const auto answer = flash();
    ASSERT_TRUE(answer.ok()) << flash_error_display(answer.error());
    EXPECT_TRUE(answer.value());
    const auto ping_answer = finish(pinged, 1s);
    ASSERT_FALSE(ping_answer.ok());
    EXPECT_EQ(protocol::serial_error_display(ping_answer.error()), "not connected");
    EXPECT_EQ(boot_loader_->records(), std::vector<std::string>{":01"});
    let_the_wire_settle();
    EXPECT_EQ(module_.received_lines(), (std::vector<std::string>{"Q", "X"}));
    expect_port_released();
}

// The link's reader is held up inside a line for longer than the half-second pause after the link is closed,
// as on a busy machine: the upload waits until the reader has let go of the port, then takes it.
TEST_F(FlashFirmwareTest, TheUploadWaitsUntilTheLinksReaderHasLetGoOfThePort) {
    install_boot_loader({});
    connect();
    choose_file(":01\n");
    test_support::EmitHold hold(app_, "serial://line", R"j("Vslow")j");
    module_.send_line("Vslow");
    ASSERT_TRUE(hold.held_within(2s));

    auto pending = start_flash();
    ASSERT_TRUE(test_support::wait_until([&] { return !connected_port_name().has_value(); }, 5s));
    // The reader is still busy when the pause is over.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout) << "the upload did not wait for the reader";
    hold.release();

    const auto answer = finish(pending);
    ASSERT_TRUE(answer.ok()) << flash_error_display(answer.error());
    EXPECT_TRUE(answer.value());
    EXPECT_EQ(boot_loader_->records(), std::vector<std::string>{":01"});
    expect_port_released();
}

TEST_F(FlashFirmwareTest, AModuleUnpluggedWhileARecordAwaitsItsAnswerGivesReadFailed) {
    install_boot_loader(answering({SimRecordAnswer::with_byte(0xE0), SimRecordAnswer::vanish()}));
    connect();
    choose_file(":01\n:02\n:03\n");

    const auto answer = flash();
    ASSERT_FALSE(answer.ok());
    // The hang-up reaches the waiting read either as the end of the stream or as EIO, whichever the kernel
    // reports first; both are a failed read.
    EXPECT_THAT(payload_json(answer.error()),
                testing::AnyOf(R"j({"code":"read_failed","message":"read failed: early eof",)j"
                               R"j("values":{"detail":"early eof"}})j",
                               R"j({"code":"read_failed","message":"read failed: Input/output error (os error 5)",)j"
                               R"j("values":{"detail":"Input/output error (os error 5)"}})j"));
    EXPECT_EQ(progress().size(), 1u);
    EXPECT_EQ(connected_port_name(), std::nullopt);
}

TEST_F(FlashFirmwareTest, AModuleUnpluggedDuringTheSearchGivesWriteFailedAtTheNextProbe) {
    install_boot_loader(ready_after(BootLoaderScript::NEVER_READY));
    connect();
    choose_file(":01\n");
    auto pending = start_flash();
    ASSERT_TRUE(boot_loader_->wait_for_probes(2, 5s));
    module_.vanish();

    const auto answer = finish(pending);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()),
              R"j({"code":"write_failed","message":"write failed: Input/output error (os error 5)",)j"
              R"j("values":{"detail":"Input/output error (os error 5)"}})j");
}

// Sparse HEX files of 2 GiB and 100 GiB chosen in the dialog: once the boot loader has answered, the file is
// refused by its size alone, at once, with the system's text for that case, and without taking memory.
class FlashFirmwareFarTooLargeFile : public FlashFirmwareTest, public testing::WithParamInterface<std::uint64_t> {};

TEST_P(FlashFirmwareFarTooLargeFile, IsRefusedByItsSizeAfterTheBootLoaderAnswered) {
    install_boot_loader({});
    connect();
    const auto path = dir_ / "firmware.hex";
    test_support::make_sparse_file(path, GetParam());
    app_.push_dialog_answer(path.string());
    const std::uint64_t peak_before = test_support::peak_memory();

    const auto answer = flash();
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(payload_json(answer.error()),
              R"j({"code":"read_file_failed","message":"could not read hex file: File too large (os error 27)",)j"
              R"j("values":{"detail":"File too large (os error 27)"}})j");
    EXPECT_LT(test_support::peak_memory() - peak_before, test_support::FLAT_MEMORY_MARGIN) << "the file was read";
    EXPECT_GE(boot_loader_->probe_count(), 1u);
    let_the_wire_settle();
    EXPECT_TRUE(boot_loader_->records().empty());
    expect_port_released();
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlashFirmwareFarTooLargeFile,
                         testing::Values(2 * test_support::GIBIBYTE, 100 * test_support::GIBIBYTE),
                         [](const testing::TestParamInfo<std::uint64_t>& size) {
                             return std::to_string(size.param / test_support::GIBIBYTE) + "_GiB";
                         });

}  // namespace
}  // namespace relvo::firmware

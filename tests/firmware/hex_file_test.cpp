/*
 * Tests for reading a HEX file as UTF-8 text, directly and on a blocking thread pool.
 * Parameterised contents check that well-formed UTF-8 comes back byte for byte and that each
 * ill-formed case is refused with one fixed message. Missing files, directories and oversized
 * sparse files must give the system's error text. The async tests run a coroutine on a one-thread
 * io_context and check that the read happens on a pool thread, that the task resumes on the
 * caller's thread, and that an exception in the worker becomes an IoError.
 */
#include "firmware/hex_file.hpp"

#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "runtime/blocking_pool.hpp"
#include "support/large_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo::firmware {
namespace {

namespace asio = boost::asio;

// Binary mode keeps the case's bytes, CR included, exactly as given on disk.
void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A valid case must be read back unchanged; an invalid one must be refused with the UTF-8 message.
struct ContentCase {
    const char* name;
    std::string bytes;
    bool valid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadUtf8File : public testing::TestWithParam<ContentCase> {};

// The valid branch compares the whole content with the input, so any dropped or altered byte, such
// as a stripped CR, fails the case.
TEST_P(ReadUtf8File, GivesTheBytesUnchangedOrRefusesIllFormedUtf8) {
    const auto& c = GetParam();
    test_support::TempDir dir;
    write_bytes(dir / "firmware.hex", c.bytes);
    const auto read = read_utf8_file((dir / "firmware.hex").string());
    if (c.valid) {
        ASSERT_TRUE(read.ok()) << io_error_text(read.error());
        EXPECT_EQ(read.value(), c.bytes);
    } else {
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(io_error_text(read.error()), "stream did not contain valid UTF-8");
    }
}

// A case a line, as laid out by hand.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Contents, ReadUtf8File,
    testing::Values(ContentCase{"empty", "", true},
                    ContentCase{"records_with_cr_lf", ":00000001FF\r\n:00000001FF\r\n", true},
                    ContentCase{"two_and_four_byte_characters", ":\xC3\xA9\xF0\x9F\x98\x80\n", true},
                    ContentCase{"byte_ff", ":00\xFF\n", false},
                    ContentCase{"latin1_e_acute", ":caf\xE9\n", false},
                    ContentCase{"overlong_slash", ":\xC0\xAF\n", false},
                    ContentCase{"surrogate", ":\xED\xA0\x80\n", false},
                    ContentCase{"lone_continuation_byte", "\x80:00\n", false},
                    ContentCase{"truncated_at_the_end", ":00\xE2\x82", false}),
    [](const testing::TestParamInfo<ContentCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(ReadUtf8File, ReportsTheSystemsErrorForAMissingFileAndADirectory) {
    test_support::TempDir dir;
    const auto missing = read_utf8_file((dir / "absent.hex").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(io_error_text(missing.error()), "No such file or directory (os error 2)");

    // Reading the directory itself must fail with the system's text, not succeed with empty
    // content.
    const auto directory = read_utf8_file(dir.path().string());
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(io_error_text(directory.error()), "Is a directory (os error 21)");
}

// Runs the task on a one-thread context and gives its result (carried as an optional because a spawned
// task's value must be default-constructible).
template <class T>
T run_on_context(asio::io_context& context, asio::awaitable<T> task) {
    auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
        co_return std::optional<T>(co_await std::move(inner));
    };
    auto future = asio::co_spawn(context, wrapped(std::move(task)), asio::use_future);
    // run() executes the task on the calling thread, so that thread is the one the task resumes
    // on, which the pool test checks.
    context.run();
    // get() rethrows anything the task threw; otherwise the optional always holds the task's
    // value.
    return *future.get();
}

TEST(AsyncReadUtf8File, ReadsOnThePoolAndResumesOnTheCallersExecutor) {
    test_support::TempDir dir;
    write_bytes(dir / "firmware.hex", ":00000001FF\n");
    asio::io_context context;
    // A separate one-thread pool guarantees the read runs on a thread other than the caller's.
    asio::thread_pool pool(1);
    const auto caller = std::this_thread::get_id();
    std::thread::id reader;
    std::thread::id resumed;
    auto task = [&]() -> asio::awaitable<Result<std::string, IoError>> {
        auto content = co_await runtime::async_on_blocking_pool(pool, [&] {
            reader = std::this_thread::get_id();
            return read_utf8_file((dir / "firmware.hex").string());
        });
        resumed = std::this_thread::get_id();
        co_return content;
    };
    const auto content = run_on_context(context, task());
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content.value(), ":00000001FF\n");
    // The read ran on the pool, but the coroutine resumed on the context's thread.
    EXPECT_NE(reader, caller);
    EXPECT_EQ(resumed, caller);

    // A fresh context is used because the first one has stopped after run() returned and would
    // need a restart to run again.
    asio::io_context second_context;
    const auto through_wrapper =
        run_on_context(second_context, async_read_utf8_file(pool, (dir / "absent.hex").string()));
    ASSERT_FALSE(through_wrapper.ok());
    EXPECT_EQ(io_error_text(through_wrapper.error()), "No such file or directory (os error 2)");
    // Waits for the pool's thread to finish before the directory and the captured ids go out of
    // scope.
    pool.join();
}

TEST(AsyncReadUtf8File, AFailingBackgroundTaskBecomesAnIoErrorNotAnException) {
    asio::io_context context;
    asio::thread_pool pool(1);
    // The worker throws instead of returning a Result, to check that the exception does not escape
    // the await.
    auto failing = []() -> Result<std::string, IoError> { throw std::runtime_error("worker lost"); };
    const auto answer = run_on_context(context, runtime::async_on_blocking_pool(pool, failing));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(io_error_text(answer.error()), "background task failed");
    pool.join();
}

// The largest HEX file is read whole (a sparse one: every byte is a zero, which is valid UTF-8); one byte
// more, or a file of any size beyond, is refused by its size with the system's text for that case.
TEST(ReadUtf8File, AFileLargerThanAnyHexFileIsRefusedByItsSize) {
    test_support::TempDir dir;
    const auto path = dir / "firmware.hex";
    // The sparse file is exactly the largest allowed size and all zeros, so it is valid UTF-8 and
    // must be read whole.
    test_support::make_sparse_file(path, MAX_HEX_FILE_SIZE);
    const auto largest = read_utf8_file(path.string());
    ASSERT_TRUE(largest.ok()) << io_error_text(largest.error());
    EXPECT_EQ(largest->size(), MAX_HEX_FILE_SIZE);

    // One byte past the limit and a file far beyond it are both refused by size alone, with the
    // same system text.
    for (const std::uint64_t size : {std::uint64_t{MAX_HEX_FILE_SIZE} + 1, 100 * test_support::GIBIBYTE}) {
        test_support::make_sparse_file(path, size);
        const auto read = read_utf8_file(path.string());
        ASSERT_FALSE(read.ok()) << size;
        EXPECT_EQ(io_error_text(read.error()), "File too large (os error 27)");
    }
}

}  // namespace
}  // namespace relvo::firmware

#include "base/whole_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/large_files.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo {
namespace {

using namespace std::chrono_literals;
using test_support::TempDir;

// A bound above every file of the tests that are not about bounds.
constexpr std::uint64_t ANY_TEST_FILE = std::uint64_t{1} << 20;

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(WholeFile, ReadsLargeAndBinaryContent) {
    TempDir temp;
    std::string content(100'000, '\0');
    for (std::size_t index = 0; index < content.size(); ++index) {
        content[index] = static_cast<char>(index * 31);
    }
    write_bytes(temp / "big", content);
    const auto read = read_whole_file(temp / "big", ANY_TEST_FILE);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), content);

    // A link to a file reads the file.
    ASSERT_EQ(::symlink("big", (temp / "link").c_str()), 0);
    EXPECT_EQ(read_whole_file(temp / "link", ANY_TEST_FILE).value(), content);
    write_bytes(temp / "empty", "");
    EXPECT_EQ(read_whole_file(temp / "empty", ANY_TEST_FILE).value(), "");
}

TEST(WholeFile, ErrorsOfTheSystemKeepTheirCode) {
    TempDir temp;
    std::filesystem::create_directory(temp / "dir");
    ::symlink("nowhere", (temp / "dangling").c_str());
    EXPECT_EQ(read_whole_file(temp / "missing", ANY_TEST_FILE).error(), IoError::from_errno(ENOENT));
    EXPECT_EQ(read_whole_file(temp / "dangling", ANY_TEST_FILE).error(), IoError::from_errno(ENOENT));
    // A directory gives the text a read of it gives.
    EXPECT_EQ(read_whole_file(temp / "dir", ANY_TEST_FILE).error(), IoError::from_errno(EISDIR));
    EXPECT_EQ(io_error_text(read_whole_file(temp / "dir", ANY_TEST_FILE).error()), "Is a directory (os error 21)");
}

// A named pipe with no writer would hold an ordinary open() for good; devices would be read without end
// (/dev/zero) or give a content that is none (/dev/null). Each is refused at once, before any read.
TEST(WholeFile, WhatIsNoRegularFileIsRefusedBeforeAnythingIsRead) {
    TempDir temp;
    const test_support::NamedPipe pipe(temp / "pipe");
    const auto from_pipe =
        test_support::answer_within(10s, pipe, [&] { return read_whole_file(pipe.path(), ANY_TEST_FILE); });
    ASSERT_TRUE(from_pipe.has_value());
    ASSERT_FALSE(from_pipe->ok());
    EXPECT_EQ(from_pipe->error(), IoError::of_kind(io_kind::NOT_REGULAR_FILE));
    EXPECT_EQ(io_error_text(from_pipe->error()), "not a regular file");

    // Only now that a pipe is refused: a reader that took the endless device would fill the memory.
    test_support::link_to_endless_device(temp / "zero");
    ASSERT_EQ(::symlink("pipe", (temp / "to-pipe").c_str()), 0);
    for (const auto& path :
         {temp / "zero", std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/null"), temp / "to-pipe"}) {
        const auto read = read_whole_file(path, ANY_TEST_FILE);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error(), IoError::of_kind(io_kind::NOT_REGULAR_FILE)) << path;
    }
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (temp / "socket").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(read_whole_file(socket_path, ANY_TEST_FILE).error(), IoError::of_kind(io_kind::NOT_REGULAR_FILE));
    ::close(listener);
}

// The size is known once the file is open, before anything is read, so a caller can refuse a file by its
// size alone; here a sparse file of 1 GiB, which takes no disk and must take no memory either.
TEST(WholeFile, TellsTheSizeBeforeReading) {
    TempDir temp;
    write_bytes(temp / "small", "0123456789");
    auto small = RegularFile::open(temp / "small");
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small->size(), 10u);
    EXPECT_EQ(small->read_all(ANY_TEST_FILE).value(), "0123456789");

    write_bytes(temp / "huge", "");
    ASSERT_EQ(::truncate((temp / "huge").c_str(), off_t{1} << 30), 0);
    const auto huge = RegularFile::open(temp / "huge");
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge->size(), std::uint64_t{1} << 30);

    // The end of the file decides what is read, not the size at opening.
    auto growing = RegularFile::open(temp / "small");
    ASSERT_TRUE(growing.ok());
    write_bytes(temp / "small", "01234567890123456789");
    EXPECT_EQ(growing->size(), 10u);
    EXPECT_EQ(growing->read_all(ANY_TEST_FILE).value(), "01234567890123456789");
}

// Every read names the largest size it takes. A file beyond it is refused by its size from the metadata,
// before anything is read or any memory is taken: here sparse files of 2 GiB and 100 GiB, which take no disk.
TEST(WholeFile, AFileBeyondTheBoundIsRefusedByItsSizeBeforeAnythingIsRead) {
    TempDir temp;
    constexpr std::uint64_t BOUND = std::uint64_t{1} << 20;
    const std::uint64_t peak_before = test_support::peak_memory();
    for (const std::uint64_t size : {2 * test_support::GIBIBYTE, 100 * test_support::GIBIBYTE}) {
        test_support::make_sparse_file(temp / "large", size);
        const auto read = read_whole_file(temp / "large", BOUND);
        ASSERT_FALSE(read.ok()) << size;
        EXPECT_EQ(read.error(), IoError::from_errno(EFBIG));
        EXPECT_EQ(io_error_text(read.error()), "File too large (os error 27)");
    }
    EXPECT_LT(test_support::peak_memory() - peak_before, test_support::FLAT_MEMORY_MARGIN) << "a file was read";

    // The bound itself is taken, one byte more is not.
    const struct {
        std::uint64_t size;
        bool taken;
    } edges[] = {{0, true}, {BOUND - 1, true}, {BOUND, true}, {BOUND + 1, false}};
    for (const auto& edge : edges) {
        write_bytes(temp / "edge", std::string(edge.size, 'x'));
        const auto read = read_whole_file(temp / "edge", BOUND);
        EXPECT_EQ(read.ok(), edge.taken) << edge.size;
        if (read.ok()) {
            EXPECT_EQ(read->size(), edge.size);
        }
    }
}

// A file that grows beyond the bound after it was opened, by a write or by a huge sparse extension, is read
// no further than one byte past the bound.
TEST(WholeFile, AFileThatGrowsBeyondTheBoundWhileOpenIsRefused) {
    TempDir temp;
    write_bytes(temp / "growing", "0123456789");
    auto written = RegularFile::open(temp / "growing");
    auto extended = RegularFile::open(temp / "growing");
    ASSERT_TRUE(written.ok());
    ASSERT_TRUE(extended.ok());
    write_bytes(temp / "growing", std::string(100, 'x'));
    EXPECT_EQ(written->read_all(50).error(), IoError::from_errno(EFBIG));

    test_support::make_sparse_file(temp / "growing", 100 * test_support::GIBIBYTE);
    const std::uint64_t peak_before = test_support::peak_memory();
    EXPECT_EQ(extended->read_all(std::uint64_t{1} << 20).error(), IoError::from_errno(EFBIG));
    EXPECT_LT(test_support::peak_memory() - peak_before, test_support::FLAT_MEMORY_MARGIN);
}

}  // namespace
}  // namespace relvo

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

#include "support/special_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo {
namespace {

using namespace std::chrono_literals;
using test_support::TempDir;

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
    const auto read = read_whole_file(temp / "big");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), content);

    // A link to a file reads the file.
    ASSERT_EQ(::symlink("big", (temp / "link").c_str()), 0);
    EXPECT_EQ(read_whole_file(temp / "link").value(), content);
    write_bytes(temp / "empty", "");
    EXPECT_EQ(read_whole_file(temp / "empty").value(), "");
}

TEST(WholeFile, ErrorsOfTheSystemKeepTheirCode) {
    TempDir temp;
    std::filesystem::create_directory(temp / "dir");
    ::symlink("nowhere", (temp / "dangling").c_str());
    EXPECT_EQ(read_whole_file(temp / "missing").error(), IoError::from_errno(ENOENT));
    EXPECT_EQ(read_whole_file(temp / "dangling").error(), IoError::from_errno(ENOENT));
    // A directory gives the text a read of it gives.
    EXPECT_EQ(read_whole_file(temp / "dir").error(), IoError::from_errno(EISDIR));
    EXPECT_EQ(io_error_text(read_whole_file(temp / "dir").error()), "Is a directory (os error 21)");
}

// A named pipe with no writer would hold an ordinary open() for good; devices would be read without end
// (/dev/zero) or give a content that is none (/dev/null). Each is refused at once, before any read.
TEST(WholeFile, WhatIsNoRegularFileIsRefusedBeforeAnythingIsRead) {
    TempDir temp;
    const test_support::NamedPipe pipe(temp / "pipe");
    const auto from_pipe = test_support::answer_within(10s, pipe, [&] { return read_whole_file(pipe.path()); });
    ASSERT_TRUE(from_pipe.has_value());
    ASSERT_FALSE(from_pipe->ok());
    EXPECT_EQ(from_pipe->error(), IoError::of_kind(io_kind::NOT_REGULAR_FILE));
    EXPECT_EQ(io_error_text(from_pipe->error()), "not a regular file");

    // Only now that a pipe is refused: a reader that took the endless device would fill the memory.
    test_support::link_to_endless_device(temp / "zero");
    ASSERT_EQ(::symlink("pipe", (temp / "to-pipe").c_str()), 0);
    for (const auto& path :
         {temp / "zero", std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/null"), temp / "to-pipe"}) {
        const auto read = read_whole_file(path);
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
    EXPECT_EQ(read_whole_file(socket_path).error(), IoError::of_kind(io_kind::NOT_REGULAR_FILE));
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
    EXPECT_EQ(small->read_all().value(), "0123456789");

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
    EXPECT_EQ(growing->read_all().value(), "01234567890123456789");
}

}  // namespace
}  // namespace relvo

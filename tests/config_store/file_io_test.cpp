#include "config_store/file_io.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/whole_file.hpp"
#include "config_store/config_files.hpp"
#include "support/temp_dir.hpp"

namespace relvo::config_store {
namespace {

using test_support::TempDir;

std::size_t entry_count(const std::filesystem::path& directory) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory), {}));
}

TEST(FileIo, PlainWriteTruncates) {
    TempDir temp;
    ASSERT_TRUE(write_whole_file(temp / "f", "long content").ok());
    ASSERT_TRUE(write_whole_file(temp / "f", "short").ok());
    EXPECT_EQ(read_whole_file(temp / "f", MAX_CONFIG_FILE_SIZE).value(), "short");
    EXPECT_EQ(write_whole_file(temp / "no" / "f", "x").error(), IoError::from_errno(ENOENT));
}

TEST(FileIo, AtomicReplaceLeavesOnlyTheTarget) {
    TempDir temp;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(replace_file_atomically(temp / "t.json", "round " + std::to_string(round)).ok());
    }
    EXPECT_EQ(read_whole_file(temp / "t.json", MAX_CONFIG_FILE_SIZE).value(), "round 2");
    EXPECT_EQ(entry_count(temp.path()), 1u);

    // The new file is made with the usual mode, not the private one of a temporary file.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat((temp / "t.json").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(FileIo, AtomicReplaceIntoAMissingDirectoryFails) {
    TempDir temp;
    EXPECT_EQ(replace_file_atomically(temp / "none" / "t.json", "x").error(), IoError::from_errno(ENOENT));
    EXPECT_EQ(entry_count(temp.path()), 0u);
}

// The plain write takes a regular file or a new name, and refuses anything else before it opens it: opening
// a named pipe for writing waits for a reader (here one is there, so a write would not wait but go into the
// pipe), and opening a device may already act on it (a write to /dev/null would lose the text unseen).
TEST(FileIo, PlainWriteTakesOnlyARegularFileOrANewName) {
    TempDir temp;
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    const int reader = ::open((temp / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::symlink("/dev/null", (temp / "null").c_str()), 0);
    ASSERT_EQ(::symlink("pipe", (temp / "to-pipe").c_str()), 0);
    std::filesystem::create_directory(temp / "dir");
    const struct {
        const char* name;
        IoError error;
    } refused[] = {
        {"pipe", IoError::of_kind(io_kind::NOT_REGULAR_FILE)},
        {"to-pipe", IoError::of_kind(io_kind::NOT_REGULAR_FILE)},
        {"null", IoError::of_kind(io_kind::NOT_REGULAR_FILE)},
        {"dir", IoError::from_errno(EISDIR)},
    };
    for (const auto& target : refused) {
        const auto written = write_whole_file(temp / target.name, "text");
        ASSERT_FALSE(written.ok()) << target.name;
        EXPECT_EQ(written.error(), target.error) << target.name;
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the pipe";
    ::close(reader);

    // A link to a file writes the file; a dangling one creates its target.
    ASSERT_TRUE(write_whole_file(temp / "target", "old and long").ok());
    ASSERT_EQ(::symlink("target", (temp / "link").c_str()), 0);
    ASSERT_EQ(::symlink("created", (temp / "dangling").c_str()), 0);
    ASSERT_TRUE(write_whole_file(temp / "link", "new").ok());
    ASSERT_TRUE(write_whole_file(temp / "dangling", "made").ok());
    EXPECT_EQ(read_whole_file(temp / "target", MAX_CONFIG_FILE_SIZE).value(), "new");
    EXPECT_EQ(read_whole_file(temp / "created", MAX_CONFIG_FILE_SIZE).value(), "made");
}

}  // namespace
}  // namespace relvo::config_store

#include "config_store/file_io.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

}  // namespace
}  // namespace relvo::config_store

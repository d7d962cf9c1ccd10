// Files of any size that take no disk (sparse ones: their size is only metadata, every byte reads as zero),
// and the peak memory of this process, for tests of readers that must refuse a file by its size before they
// read it. Header-only.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace relvo::test_support {

inline constexpr std::uint64_t GIBIBYTE = std::uint64_t{1} << 30;

// Creates (or cuts or extends) the file at `path` to `size` bytes without writing any of them.
inline void make_sparse_file(const std::filesystem::path& path, std::uint64_t size) {
    std::ofstream(path, std::ios::binary | std::ios::app).close();
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

// The most memory this process has held at once so far, in bytes.
inline std::uint64_t peak_memory() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024u;
}

// What a reader that refuses by size may take beyond the memory it had: far less than any of the files.
inline constexpr std::uint64_t FLAT_MEMORY_MARGIN = std::uint64_t{64} << 20;

}  // namespace relvo::test_support

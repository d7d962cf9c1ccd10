// Reads whole regular files, with errors as values. Every file the program reads goes through here: it is
// refused unless it is a regular file (a named pipe would hold an ordinary open() until a writer comes, a
// device could be read without end), opened without waiting, and refused when it is larger than the caller's
// bound, by its size before anything is read (a sparse file makes any size cheap to create, so the size is no
// promise that reading the file is reasonable). Knows nothing of what the content means; writes nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo {

// One regular file, open for reading; closed when the object goes.
class RegularFile {
public:
    // Follows links. A directory fails with "Is a directory", as a read of it would; a named pipe, a device
    // or a socket fails with io_kind::NOT_REGULAR_FILE, looked up by its metadata and so never opened.
    static Result<RegularFile, IoError> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // The size in bytes at the time of opening, read from the file's metadata, not from its content.
    std::uint64_t size() const { return size_; }

    // Everything from the current position to the end of the file as it is now, if that is at most
    // `max_size` bytes. A larger file fails with EFBIG ("File too large (os error 27)"): by the size at
    // opening before anything is read, and, should it grow meanwhile, once one byte past the bound is read.
    Result<std::string, IoError> read_all(std::uint64_t max_size);

private:
    RegularFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

    int descriptor_;
    std::uint64_t size_;
};

// The whole content of the regular file at `path`, at most `max_size` bytes (errors as RegularFile::open and
// read_all give them).
Result<std::string, IoError> read_whole_file(const std::filesystem::path& path, std::uint64_t max_size);

// Nothing for the mode of a regular file; "Is a directory" (EISDIR) for a directory, the error that reading or
// writing one gives; io_kind::NOT_REGULAR_FILE for every other kind. Also for the writers, which take only
// regular files for the same reasons.
Result<void, IoError> refuse_unless_regular_file(mode_t mode);

}  // namespace relvo

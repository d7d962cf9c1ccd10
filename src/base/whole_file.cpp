#include "base/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace relvo {

Result<void, IoError> refuse_unless_regular_file(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return err(IoError::from_errno(EISDIR));
    }
    return err(IoError::of_kind(io_kind::NOT_REGULAR_FILE));
}

Result<RegularFile, IoError> RegularFile::open(const std::filesystem::path& path) {
    // Looked at first, so a device is never opened at all: opening one may already act on it (a serial
    // line raises its modem lines).
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return err(IoError::from_errno(errno));
    }
    if (auto kind = refuse_unless_regular_file(status.st_mode); !kind) {
        return err(std::move(kind).error());
    }
    // Checked again on what was opened, in case the name was changed in between. O_NONBLOCK: a named pipe
    // put there meanwhile opens at once instead of waiting for a writer; O_NOCTTY: a terminal never becomes
    // this process's controlling one. On a regular file the flag changes nothing for the reads.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return err(IoError::from_errno(errno));
    }
    RegularFile file(descriptor, 0);
    if (::fstat(descriptor, &status) != 0) {
        return err(IoError::from_errno(errno));
    }
    if (auto kind = refuse_unless_regular_file(status.st_mode); !kind) {
        return err(std::move(kind).error());
    }
    file.size_ = static_cast<std::uint64_t>(status.st_size);
    return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = other.size_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

Result<std::string, IoError> RegularFile::read_all(std::uint64_t max_size) {
    if (size_ > max_size) {
        return err(IoError::from_errno(EFBIG));
    }
    std::string content;
    // The size, now known to be within the bound, is a hint for one allocation; the end of the file decides,
    // in case it changed since.
    content.reserve(static_cast<std::size_t>(size_));
    // One byte past the bound is enough to tell a file that has grown beyond it.
    const std::uint64_t most_read = max_size + 1;
    char buffer[64 * 1024];
    for (;;) {
        if (content.size() >= most_read) {
            return err(IoError::from_errno(EFBIG));
        }
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, most_read - content.size()));
        const ssize_t count = ::read(descriptor_, buffer, wanted);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return err(IoError::from_errno(errno));
        }
        if (count == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

Result<std::string, IoError> read_whole_file(const std::filesystem::path& path, std::uint64_t max_size) {
    auto file = RegularFile::open(path);
    if (!file) {
        return err(std::move(file).error());
    }
    return file->read_all(max_size);
}

}  // namespace relvo

#include "config_store/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace relvo::config_store {

namespace {

// Closes a descriptor once; reports the close's own error, which is where some file systems first
// report a failed write.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

Result<void, IoError> write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return err(IoError::from_errno(errno));
        }
        if (written == 0) {
            return err(IoError::of_kind(io_kind::write_zero));
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// A name for the temporary file that no other save of this process uses and that a stale file of an
// earlier process is unlikely to hold; O_EXCL settles the rest.
std::string temporary_file_name(unsigned attempt) {
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return ".relvo-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string((ticks ^ attempt) & 0xFFFFFFu) + ".tmp";
}

}  // namespace

Result<void, IoError> write_whole_file(const std::filesystem::path& path, std::string_view content) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return err(IoError::from_errno(errno));
    }
    if (auto written = write_all(file.get(), content); !written) {
        return written;
    }
    if (file.close() != 0) {
        return err(IoError::from_errno(errno));
    }
    return {};
}

Result<void, IoError> replace_file_atomically(const std::filesystem::path& path, std::string_view content) {
    const std::filesystem::path directory = path.parent_path();
    std::filesystem::path temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        temporary = directory / temporary_file_name(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 16)) {
            return err(IoError::from_errno(errno));
        }
    }
    FileDescriptor file(fd);
    const auto fail = [&temporary](IoError error) -> Result<void, IoError> {
        ::unlink(temporary.c_str());
        return err(std::move(error));
    };
    if (auto written = write_all(file.get(), content); !written) {
        return fail(std::move(written).error());
    }
    // Flushed before the rename, so the name never points at data that is not on the disk yet.
    if (::fsync(file.get()) != 0) {
        return fail(IoError::from_errno(errno));
    }
    if (file.close() != 0) {
        return fail(IoError::from_errno(errno));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(IoError::from_errno(errno));
    }
    return {};
}

}  // namespace relvo::config_store

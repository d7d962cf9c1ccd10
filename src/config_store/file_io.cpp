#include "config_store/file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "base/whole_file.hpp"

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

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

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
            return err(IoError::of_kind(io_kind::WRITE_ZERO));
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// The temporary file's name: ".relvo-save-<pid>-<counter>-<ticks>.tmp", all three decimal. The pid lets a
// later save tell a file of a killed save from one of a save still running; the counter keeps the saves of
// one process apart, and the clock's low 24 bits make a stale file of an earlier process with the same pid
// unlikely to hold the name; O_EXCL settles the rest.
constexpr std::string_view TEMPORARY_PREFIX = ".relvo-save-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
constexpr std::uint64_t TICKS_MASK = 0xFFFFFF;

std::string temporary_file_name(unsigned attempt) {
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::string(TEMPORARY_PREFIX) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
           "-" + std::to_string((ticks ^ attempt) & TICKS_MASK) + std::string(TEMPORARY_SUFFIX);
}

// A field of temporary_file_name as std::to_string writes it: digits only, no leading zero, no overflow.
std::optional<std::uint64_t> decimal_field(std::string_view digits) {
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The pid in a name that temporary_file_name could have made, or nothing for any other name.
std::optional<pid_t> temporary_file_owner(std::string_view name) {
    if (!name.starts_with(TEMPORARY_PREFIX) || !name.ends_with(TEMPORARY_SUFFIX)) {
        return std::nullopt;
    }
    name.remove_prefix(TEMPORARY_PREFIX.size());
    name.remove_suffix(TEMPORARY_SUFFIX.size());
    const auto first_dash = name.find('-');
    const auto second_dash = first_dash == std::string_view::npos ? first_dash : name.find('-', first_dash + 1);
    if (second_dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto pid = decimal_field(name.substr(0, first_dash));
    const auto counter = decimal_field(name.substr(first_dash + 1, second_dash - first_dash - 1));
    const auto ticks = decimal_field(name.substr(second_dash + 1));
    if (!pid || !counter || !ticks || *ticks > TICKS_MASK || *pid == 0 ||
        *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
        return std::nullopt;
    }
    return static_cast<pid_t>(*pid);
}

// Only "no such process" counts as gone: a process of another user (EPERM) runs all the same. This knows
// only the processes of this PID namespace on this host: a save of a program in a sandbox or a container, or
// on another machine that shares the folder, looks gone too.
bool process_is_gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// How long after its last write a temporary file may belong to a save that still runs. A save writes a few
// kilobytes and flushes them, which takes seconds at worst, even on a slow network share; ten minutes also
// covers the clocks of two machines that share a folder being some minutes apart.
constexpr std::chrono::minutes SAVE_LIFETIME{10};

// Whether the file was last written longer ago than any save takes. A time ahead of this machine's clock
// (another machine's, or a clock set back) is recent.
bool is_older_than_any_save(const struct stat& status) {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return false;
    }
    const auto age = std::chrono::seconds(now.tv_sec - status.st_mtim.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - status.st_mtim.tv_nsec);
    return age > SAVE_LIFETIME;
}

// A save killed between creating its temporary file and the rename leaves that file behind for good; each
// later save clears such files away once they are old, and only if their process is gone here too: a
// young one may be a save in progress of a process that this host cannot see, and an old one of a process
// still here may be its own stalled save. Best effort: whatever cannot be listed or removed stays, and the
// save it follows has succeeded all the same.
void remove_leftovers_of_killed_saves(const std::filesystem::path& directory) {
    DirectoryHandle handle(::opendir(directory.c_str()));
    if (!handle) {
        return;
    }
    const int directory_fd = ::dirfd(handle.get());
    while (const dirent* entry = ::readdir(handle.get())) {
        const auto owner = temporary_file_owner(entry->d_name);
        if (!owner) {
            continue;
        }
        // A link or a directory under such a name was not made by a save.
        struct stat status {};
        if (::fstatat(directory_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            !is_older_than_any_save(status) || !process_is_gone(*owner)) {
            continue;
        }
        ::unlinkat(directory_fd, entry->d_name, 0);
    }
}

// Until the directory itself is on the disk, a power loss may undo the rename and bring the old name back.
Result<void, IoError> flush_directory(const std::filesystem::path& directory) {
    FileDescriptor handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.valid()) {
        return err(IoError::from_errno(errno));
    }
    // A file system that cannot flush a directory says EINVAL; there is nothing more to be done there.
    if (::fsync(handle.get()) != 0 && errno != EINVAL) {
        return err(IoError::from_errno(errno));
    }
    return {};
}

}  // namespace

Result<void, IoError> write_whole_file(const std::filesystem::path& path, std::string_view content) {
    // Looked at before it is opened: opening a named pipe for writing waits for a reader (for good, if none
    // comes), and opening a device may already act on it. A name that does not exist yet is created.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (auto kind = refuse_unless_regular_file(status.st_mode); !kind) {
            return kind;
        }
    } else if (errno != ENOENT) {
        return err(IoError::from_errno(errno));
    }
    // Checked again on what was opened, in case a pipe or a device was put under the name in between:
    // O_NONBLOCK lets the open of a pipe return at once (or fail, with no reader) instead of waiting, and
    // O_NOCTTY keeps a terminal from becoming this process's controlling one. The file is cut only once it
    // is known to be a regular one.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return err(IoError::from_errno(errno));
    }
    if (::fstat(file.get(), &status) != 0) {
        return err(IoError::from_errno(errno));
    }
    if (auto kind = refuse_unless_regular_file(status.st_mode); !kind) {
        return kind;
    }
    if (::ftruncate(file.get(), 0) != 0) {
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
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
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
    remove_leftovers_of_killed_saves(directory);
    return flush_directory(directory);
}

}  // namespace relvo::config_store

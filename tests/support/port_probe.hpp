// Looks at a port from the outside, as another program would: whether its advisory lock can be taken, and how
// many descriptors of it this process still has open. Holds nothing beyond the look itself. Header-only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace relvo::test_support {

// True when a descriptor of our own (its own open file description, so our link's lock counts against it)
// can take the port's advisory lock: nobody holds the port any more.
inline bool port_lock_is_free(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return taken;
}

// How many descriptors of this process refer to the device, also after its node is gone (an unplugged
// pseudo-terminal shows as "PATH (deleted)").
inline std::size_t open_descriptors_of(const std::string& path) {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code link_error;
        const std::string target = std::filesystem::read_symlink(entry.path(), link_error).string();
        if (!link_error && (target == path || target == path + " (deleted)")) {
            ++count;
        }
    }
    return count;
}

}  // namespace relvo::test_support

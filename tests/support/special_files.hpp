// Files that are not regular files, for tests of readers that must refuse them without waiting or reading
// without end: a named pipe (which can let go of a reader stuck in its open) and a link to an endless
// device; and a call bounded by a deadline, so a reader that does wait fails its test instead of hanging
// it. Header-only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <type_traits>

#include <gtest/gtest.h>

namespace relvo::test_support {

// A named pipe that nothing ever writes to: an open() for reading without O_NONBLOCK waits for a writer
// for good.
class NamedPipe {
public:
    explicit NamedPipe(std::filesystem::path path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Lets a reader that waits in open() go on: it sees a writer come and go, so its read ends at once
    // with end of file.
    void release_readers() const {
        const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
    }

private:
    std::filesystem::path path_;
};

// A link named `link` to /dev/zero, which a read of the whole content would read without end.
inline void link_to_endless_device(const std::filesystem::path& link) {
    EXPECT_EQ(::symlink("/dev/zero", link.c_str()), 0) << link;
}

// Runs `call` on its own thread and gives its answer, or nothing (and a test failure) when it has not
// answered within `limit`. A call still waiting then is let go by releasing the pipe's readers, so the
// thread ends before this returns.
template <class Call>
std::optional<std::invoke_result_t<Call&>> answer_within(std::chrono::seconds limit, const NamedPipe& pipe, Call call) {
    auto answer = std::async(std::launch::async, std::move(call));
    if (answer.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "no answer within " << limit.count() << " s: the reader waits on " << pipe.path();
        while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            pipe.release_readers();
        }
        return std::nullopt;
    }
    return answer.get();
}

}  // namespace relvo::test_support

#include "firmware/hex_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/utf8.hpp"

namespace relvo::firmware {
namespace {

bool is_valid_utf8(std::string_view bytes) {
    std::size_t position = 0;
    while (position < bytes.size()) {
        if (static_cast<unsigned char>(bytes[position]) < 0x80) {  // HEX files are ASCII: the quick path
            ++position;
            continue;
        }
        const auto decoded = text::decode_utf8_at(bytes, position);
        if (!decoded.well_formed) {
            return false;
        }
        position += decoded.length;
    }
    return true;
}

// Closes the descriptor on every path out of the read.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

Result<std::string, IoError> read_utf8_file(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return err(IoError::from_errno(errno));
    }
    std::string content;
    struct stat status {};
    if (::fstat(file.get(), &status) == 0 && status.st_size > 0) {
        content.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return err(IoError::from_errno(errno));  // a directory ends here with "Is a directory"
        }
        if (count == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    if (!is_valid_utf8(content)) {
        return err(IoError::of_kind(io_kind::invalid_utf8));
    }
    return content;
}

boost::asio::awaitable<Result<std::string, IoError>> async_read_utf8_file(boost::asio::thread_pool& pool,
                                                                          std::string path) {
    // The work is named before the co_await: g++ 12 destroys a lambda temporary inside a co_await
    // expression twice.
    auto work = [path = std::move(path)] { return read_utf8_file(path); };
    auto content = co_await async_on_blocking_pool(pool, std::move(work));
    co_return content;
}

}  // namespace relvo::firmware

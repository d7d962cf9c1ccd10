#include "firmware/hex_file.hpp"

#include "base/whole_file.hpp"
#include "runtime/blocking_pool.hpp"
#include "text/utf8.hpp"

namespace relvo::firmware {

Result<std::string, IoError> read_utf8_file(const std::string& path) {
    auto content = read_whole_file(path, MAX_HEX_FILE_SIZE);
    if (!content) {
        return content;
    }
    if (!text::is_well_formed_utf8(*content)) {
        return err(IoError::of_kind(io_kind::INVALID_UTF8));
    }
    return content;
}

boost::asio::awaitable<Result<std::string, IoError>> async_read_utf8_file(boost::asio::thread_pool& pool,
                                                                          std::string path) {
    // The work is named before the co_await: g++ 12 destroys a lambda temporary inside a co_await
    // expression twice.
    auto work = [path = std::move(path)] { return read_utf8_file(path); };
    auto content = co_await runtime::async_on_blocking_pool(pool, std::move(work));
    co_return content;
}

}  // namespace relvo::firmware

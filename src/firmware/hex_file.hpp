// Reads the chosen HEX file as UTF-8 text, on the runtime's pool for blocking work, so a slow disk never
// holds a worker of the async runtime. Reads the whole file at once; splits and checks nothing.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::firmware {

// Blocking: the whole file, which must be a regular file (a named pipe or a device fails at once with
// "not a regular file") and valid UTF-8 ("stream did not contain valid UTF-8" otherwise).
Result<std::string, IoError> read_utf8_file(const std::string& path);

// Runs the blocking read on the pool (runtime::async_on_blocking_pool) and resumes the caller on its own
// executor.
boost::asio::awaitable<Result<std::string, IoError>> async_read_utf8_file(boost::asio::thread_pool& pool,
                                                                          std::string path);

}  // namespace relvo::firmware

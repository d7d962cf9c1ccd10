// Reads the chosen HEX file as UTF-8 text, on the runtime's pool for blocking work, so a slow disk never
// holds a worker of the async runtime. Reads the whole file at once, up to the largest a HEX file can be;
// splits and checks nothing.
#pragma once

#include <cstddef>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::firmware {

// The largest HEX file read, in bytes: 16 MiB. A HEX file places its data by 16-bit record addresses, which
// segment records (type 02) extend to 1 MiB: far more program memory than the small controllers of the
// modules have, so no image that their boot loader takes is larger. Written as spread out as the format
// allows, one data byte per record (":01AAAA00DDCC" and CR LF, 15 bytes for each byte of the image), a 1 MiB
// image is a file of 15 MiB and a few hundred bytes of segment and end records. At the upload's 9600 baud a
// file of 16 MiB would take some five hours on the wire alone.
inline constexpr std::size_t MAX_HEX_FILE_SIZE = std::size_t{16} << 20;

// Blocking: the whole file, which must be a regular file (a named pipe or a device fails at once with
// "not a regular file"), of at most MAX_HEX_FILE_SIZE bytes ("File too large (os error 27)" by its size,
// before anything is read) and valid UTF-8 ("stream did not contain valid UTF-8" otherwise).
Result<std::string, IoError> read_utf8_file(const std::string& path);

// Runs the blocking read on the pool (runtime::async_on_blocking_pool) and resumes the caller on its own
// executor.
boost::asio::awaitable<Result<std::string, IoError>> async_read_utf8_file(boost::asio::thread_pool& pool,
                                                                          std::string path);

}  // namespace relvo::firmware

// Whole-file writes with errors as values: the plain write that export uses, and the atomic replacement
// that saving uses. Knows nothing of names, JSON or configurations. Reading is base/whole_file.hpp's, for
// every file the program reads.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::config_store {

// Creates the file or truncates it, then writes the whole text.
Result<void, IoError> write_whole_file(const std::filesystem::path& path, std::string_view content);

// Replaces the file's content so that a crash or a failed write leaves either the old content or the new
// one, never a mix: the text goes to a new temporary file beside the target, is flushed to disk, and the
// temporary file is renamed over the target. On any failure the temporary file is removed and the target
// is untouched. The temporary name begins with "." and does not end in ".json", so even a file left by a
// crash is never listed as a configuration. The new file gets the default mode (0666 less the umask).
Result<void, IoError> replace_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace relvo::config_store

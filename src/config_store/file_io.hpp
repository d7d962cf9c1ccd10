// Whole-file writes with errors as values: the plain write that export uses, and the atomic replacement
// that saving uses, which also clears away what killed saves left. Knows nothing of names, JSON or
// configurations. Reading is base/whole_file.hpp's, for every file the program reads.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/io_error.hpp"
#include "base/result.hpp"

namespace relvo::config_store {

// Writes the whole text into a regular file, creating it or replacing its content. Anything else under the
// name is refused before it is opened or written: a named pipe or a device with "not a regular file", a
// directory with "Is a directory".
Result<void, IoError> write_whole_file(const std::filesystem::path& path, std::string_view content);

// Replaces the file's content so that a crash or a failed write leaves either the old content or the new
// one, never a mix: the text goes to a new temporary file beside the target, is flushed to disk, and the
// temporary file is renamed over the target. On any failure up to the rename the temporary file is removed
// and the target is untouched. After the rename the directory is flushed too, so the new name survives a
// power loss, not only a crash; should that flush fail, the failure is reported although the target
// already holds the new content. The new file gets the default mode (0666 less the umask).
//
// The temporary name is ".relvo-save-<pid>-<counter>-<ticks>.tmp": it begins with "." and does not end in
// ".json", so even a file left by a crash is never listed as a configuration, and it names the process
// that made it. After a successful replacement, such files that were last written more than ten minutes ago
// by processes that no longer run (saves killed before their rename) are removed from the directory. A
// younger file is left alone even when its process seems gone, since a process of another PID namespace or
// another machine sharing the folder looks gone from here; so are a file of a running process, a name that
// does not follow the pattern exactly, and anything but a regular file. A failure to remove one is no
// failure of the save.
Result<void, IoError> replace_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace relvo::config_store

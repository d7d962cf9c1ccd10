// The rules for configuration names: trimming, the allowed characters, and the file name a name maps to.
// Pure text rules; touches no file and knows nothing of the configurations directory.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "protocol/config_store_error.hpp"

namespace relvo::config_store {

// The name with every White_Space character removed from both ends, or the error that refuses it:
// config_empty_name when nothing is left; config_unsafe_name (with the trimmed name) when a character is
// neither a letter or digit of any script (Alphabetic, Nd, Nl, No) nor one of " ", "-", ".", "_", or when
// the trimmed name begins with ".". So no accepted name can hold a path separator, a drive colon or name
// the directory itself or its parent. Ill-formed UTF-8 counts as a forbidden character.
Result<std::string, protocol::ConfigStoreError> validate_config_name(std::string_view name);

// The file name of an accepted (trimmed) name: the name followed by ".json".
std::string config_file_name(std::string_view trimmed_name);

}  // namespace relvo::config_store

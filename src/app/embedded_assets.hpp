// The built front end as the program carries it: a table generated at build time by tools/embed_assets.
// Only declares the table; the generated source defines it.
#pragma once

#include "shell/asset_table.hpp"

namespace relvo::app {

// Every file of the built front end, Brotli-compressed, sorted by path; "/index.html" is always present.
const shell::AssetTable& embedded_assets();

}  // namespace relvo::app

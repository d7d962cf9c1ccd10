// The content type under which the shell serves an embedded file: from its extension, else from its first bytes.
// Knows nothing of the web view or of compression.
#pragma once

#include <string_view>

namespace relvo::shell {

// E.g. "text/html" for "/index.html", "text/javascript" for "/_app/env.js". A path without a known extension is
// sniffed from `content` (PNG, GIF, JPEG, WebP, SVG, HTML, JSON text); anything else is "application/octet-stream".
std::string_view content_type_for(std::string_view path, std::string_view content);

}  // namespace relvo::shell

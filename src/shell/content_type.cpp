/*
 * Picks the content type under which an embedded file is served. The path's last extension,
 * lowered, is looked up by binary search in a table sorted by extension; a miss falls back to
 * sniffing the first bytes of the content, and a body matching no known signature or text start
 * gets "application/octet-stream".
 */
#include "shell/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace relvo::shell {

namespace {

// A case a line, as laid out by hand.
// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> BY_EXTENSION{{
    {"css", "text/css"},
    {"gif", "image/gif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"mjs", "text/javascript"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
}};
// clang-format on

std::string lower_extension(std::string_view path) {
    // Only the last path segment is searched for a dot, so a dot in a folder name does not count:
    // "/a.b/file" yields no extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name whose only dot leads it, such as ".env", has no extension; the empty result never
    // equals a table key, so it falls through to sniffing.
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    std::string extension(name.substr(dot + 1));
    // Lowering lets "LOGO.PNG" match the "png" entry.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string_view sniff(std::string_view content) {
    if (content.starts_with("\x89PNG\r\n\x1a\n")) {
        return "image/png";
    }
    if (content.starts_with("GIF87a") || content.starts_with("GIF89a")) {
        return "image/gif";
    }
    if (content.starts_with("\xff\xd8\xff")) {
        return "image/jpeg";
    }
    // The size check comes first because substr(8, 4) throws when 8 is past the end; with at least
    // 12 bytes it yields exactly four.
    if (content.size() >= 12 && content.starts_with("RIFF") && content.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    // Leading whitespace is skipped for the text formats; an empty or all-whitespace body ends
    // here.
    const std::size_t first = content.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return "application/octet-stream";
    }
    const std::string_view text = content.substr(first);
    // An XML prolog counts as SVG only if "<svg" appears anywhere after it.
    if (text.starts_with("<svg") || (text.starts_with("<?xml") && text.find("<svg") != std::string_view::npos)) {
        return "image/svg+xml";
    }
    if (text.starts_with("<!") || text.starts_with("<html") || text.starts_with("<HTML")) {
        return "text/html";
    }
    if (text.front() == '{' || text.front() == '[') {
        return "application/json";
    }
    return "application/octet-stream";
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::string_view content) {
    const std::string extension = lower_extension(path);
    // lower_bound needs BY_EXTENSION sorted by key, so a new entry must go in order or lookups
    // past it can miss.
    const auto found = std::lower_bound(BY_EXTENSION.begin(), BY_EXTENSION.end(), extension,
                                        [](const auto& entry, const std::string& key) { return entry.first < key; });
    // A miss lands on the next larger key: "jsx" sorts after "json" and lands on "map", which does
    // not match, so the content is sniffed.
    if (found != BY_EXTENSION.end() && found->first == extension) {
        return found->second;
    }
    return sniff(content);
}

}  // namespace relvo::shell

// The table of embedded front-end files and the rules by which a request path picks one of them.
// Looks entries up by exact path; decompresses nothing and touches no file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace relvo::shell {

struct Asset {
    std::string_view path;               // begins with "/", e.g. "/_app/env.js"
    std::span<const std::uint8_t> data;  // the file's bytes, Brotli-compressed
    std::size_t plain_size = 0;          // the file's size before compression
};

// A read-only view of entries sorted by path (bytes ascending), as the build-time embedder writes them.
class AssetTable {
public:
    constexpr AssetTable() = default;
    explicit constexpr AssetTable(std::span<const Asset> sorted_entries) : entries_(sorted_entries) {}

    // The entry whose path equals `path` exactly, or nullptr.
    const Asset* find(std::string_view path) const;

    std::span<const Asset> entries() const { return entries_; }

private:
    std::span<const Asset> entries_;
};

// Undoes %XX escapes; a "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text);

// Chooses the entry that serves a request path as the web view gives it (still percent-encoded, with or
// without its leading "/"; a query or fragment is not part of it). First hit wins: the path, the path + ".html",
// the path + "/index.html"; then, unless the path's last segment names a file other than a page (say
// "start.js"), the router's fallback page "/404.html", else "/index.html". An empty path stands for
// "index.html". Returns nullptr for a file that is not in the table, and when neither fallback is there.
const Asset* resolve_asset(const AssetTable& table, std::string_view request_path);

}  // namespace relvo::shell

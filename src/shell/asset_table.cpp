#include "shell/asset_table.hpp"

#include <algorithm>
#include <cctype>

namespace relvo::shell {

const Asset* AssetTable::find(std::string_view path) const {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), path,
                                        [](const Asset& entry, std::string_view key) { return entry.path < key; });
    if (found == entries_.end() || found->path != path) {
        return nullptr;
    }
    return &*found;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Whether the path's last segment names a file other than a page ("app.js", "icon.png"; not "bar", "bar.html",
// nor an empty segment after a final "/").
bool names_a_file(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension != "html" && extension != "htm";
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit(text[i + 1]);
            const int low = hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

const Asset* resolve_asset(const AssetTable& table, std::string_view request_path) {
    std::string path = percent_decode(request_path);
    if (!path.empty() && path.front() == '/') {
        path.erase(0, 1);
    }
    if (path.empty()) {
        path = "index.html";
    }
    // The table's paths begin with "/": compare as if the request did too.
    const std::string rooted = "/" + path;
    for (const std::string& candidate : {rooted, rooted + ".html", rooted + "/index.html"}) {
        if (const Asset* hit = table.find(candidate)) {
            return hit;
        }
    }
    // A missing script or picture must fail as missing: answered with a page, a module script fails on its type
    // and the page stays blank.
    if (names_a_file(rooted)) {
        return nullptr;
    }
    // The pages refer to their files relative to their own folder, which is wrong at any other depth; the
    // router's fallback page refers to them from the root, so it serves every unknown page path.
    if (const Asset* fallback = table.find("/404.html")) {
        return fallback;
    }
    return table.find("/index.html");
}

}  // namespace relvo::shell

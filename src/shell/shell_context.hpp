// The application context, the form in which the shell takes the fixed settings it needs before it can start:
// package information, the one window, its icon, and the table of embedded front-end files. The program fills it
// in; a plain value, built once; nothing here touches GTK.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shell/asset_table.hpp"

namespace relvo::shell {

struct PackageInfo {
    std::string product_name;
    std::string version;
    std::string identifier;  // reverse-domain; names the per-user folders of the application
    std::string description;
};

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct WindowConfig {
    std::string label;
    std::string page;  // the embedded page the window opens, e.g. "index.html"
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

struct AppContext {
    PackageInfo package;
    WindowConfig window;
    WindowIcon icon;
    const AssetTable* assets = nullptr;  // lives as long as the process
};

}  // namespace relvo::shell

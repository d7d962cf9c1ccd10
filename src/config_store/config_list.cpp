#include "config_store/config_list.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "json/writer.hpp"
#include "text/utf8.hpp"

namespace relvo::config_store {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// A named pipe, a device or a socket, or a link to one, is no configuration: it could never be loaded.
// Files and directories stay, and so does a link whose target cannot be looked up (a dangling one), as any
// entry the listing names. Only metadata is asked for, so nothing here can wait on the entry.
bool is_file_or_directory(int directory_fd, const char* name, const struct stat& entry_status) {
    struct stat target_status {};
    const struct stat* status = &entry_status;
    if (S_ISLNK(entry_status.st_mode)) {
        if (::fstatat(directory_fd, name, &target_status, 0) != 0) {
            return true;
        }
        status = &target_status;
    }
    return S_ISREG(status->st_mode) || S_ISDIR(status->st_mode);
}

// The stem of "<stem>.json": the extension is what follows the last "." unless that "." is the first
// character (".json" alone has no extension). Anything else gives nothing.
std::optional<std::string_view> json_stem(std::string_view file_name) {
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || file_name.substr(dot + 1) != "json") {
        return std::nullopt;
    }
    return file_name.substr(0, dot);
}

}  // namespace

std::optional<std::uint64_t> milliseconds_since_epoch(std::int64_t seconds, std::int64_t nanoseconds) {
    if (seconds < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(seconds) * 1000u + static_cast<std::uint64_t>(nanoseconds / 1'000'000);
}

Result<std::vector<ConfigInfo>, protocol::ConfigStoreError> list_config_files(const std::filesystem::path& directory) {
    std::vector<ConfigInfo> infos;
    struct stat directory_status {};
    if (::stat(directory.c_str(), &directory_status) != 0) {
        return infos;  // not saved to yet: nothing to list, and nothing is created here
    }
    DirectoryHandle handle(::opendir(directory.c_str()));
    if (!handle) {
        return err(protocol::ConfigStoreError{protocol::ConfigIo{directory, IoError::from_errno(errno)}});
    }
    const int directory_fd = ::dirfd(handle.get());
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (entry == nullptr) {
            // End of the listing, or an entry it cannot deliver; readdir cannot step past a failed
            // entry, so the entries after it are not delivered either.
            break;
        }
        const auto stem = json_stem(entry->d_name);
        if (!stem || !text::is_well_formed_utf8(*stem)) {
            continue;
        }
        // The Linux listing carries no times, so one stat per kept entry is the floor; the entry is
        // never opened. A link is timed as itself, as a listing that carries times reports it; an entry
        // that vanished since the listing named it has no time and stands among the undated ones.
        ConfigInfo info{std::string(*stem), std::nullopt};
        struct stat entry_status {};
        if (::fstatat(directory_fd, entry->d_name, &entry_status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!is_file_or_directory(directory_fd, entry->d_name, entry_status)) {
                continue;
            }
            info.saved_at_ms = milliseconds_since_epoch(entry_status.st_mtim.tv_sec, entry_status.st_mtim.tv_nsec);
        }
        infos.push_back(std::move(info));
    }
    sort_config_infos(infos);
    return infos;
}

void sort_config_infos(std::vector<ConfigInfo>& infos) {
    std::stable_sort(infos.begin(), infos.end(), [](const ConfigInfo& left, const ConfigInfo& right) {
        if (!left.saved_at_ms) {
            return false;
        }
        return !right.saved_at_ms || *left.saved_at_ms > *right.saved_at_ms;
    });
}

std::string config_infos_to_json(const std::vector<ConfigInfo>& infos) {
    std::string out = "[";
    for (std::size_t index = 0; index < infos.size(); ++index) {
        if (index != 0) {
            out += ',';
        }
        out += "{\"name\":";
        json::write_string(out, infos[index].name);
        out += ",\"saved_at_ms\":";
        out += infos[index].saved_at_ms ? std::to_string(*infos[index].saved_at_ms) : std::string("null");
        out += '}';
    }
    out += ']';
    return out;
}

Result<std::string, protocol::CommandError> config_list_to_json(
    Result<std::vector<ConfigInfo>, protocol::CommandError> outcome) {
    if (!outcome) {
        return err(std::move(outcome).error());
    }
    return config_infos_to_json(outcome.value());
}

}  // namespace relvo::config_store

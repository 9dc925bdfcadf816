/*
 * Keeps the most-recent file list, picks dropped files by extension, and finds the path of the
 * user's settings file.
 */
#include "app/core/recent_files.h"

#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>

RecentFiles::RecentFiles(const std::vector<std::string>& stored) {
    // The stored list is newest first, so it is added from its end: {a, b, a} gives [a], then [b,
    // a], then [a, b].
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (!it->empty()) add(*it);
}

void RecentFiles::add(const std::string& path) {
    if (path.empty()) return;
    std::erase(paths_, path);
    paths_.insert(paths_.begin(), path);
    // After the move to the front the list grows by at most one, so cutting to kLimit drops only
    // the oldest entry.
    if (paths_.size() > kLimit) paths_.resize(kLimit);
}

bool RecentFiles::remove(const std::string& path) { return std::erase(paths_, path) > 0; }

bool isDocumentFileName(const std::string& path) {
    const std::string ext = platform::extensionOf(path);
    return platform::equalsIgnoreCase(ext, ".scn") || platform::equalsIgnoreCase(ext, ".geo");
}

std::string userSettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string dir;
    // The base directory specification ignores relative values.
    if (config && config[0] == '/') {
        dir = config;
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to ./.config under the working directory.
        dir = std::string(home && *home ? home : ".") + "/.config";
    }
    return dir + "/vistra/vistra.conf";
}

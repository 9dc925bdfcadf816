#pragma once
// What the desktop window remembers for its user between runs, without Qt: the recent files of the
// file menu, which files it opens when they are dropped on it, and where the user's settings live.

#include <string>
#include <vector>

// The files opened last, newest first, each once.
class RecentFiles {
public:
    static constexpr std::size_t kLimit = 10;

    RecentFiles() = default;
    // A list as stored; empty names and repeats are dropped, and it is cut to the limit.
    explicit RecentFiles(const std::vector<std::string>& stored);

    // `path` becomes the newest; an older entry of the same file goes, the oldest beyond the limit too.
    void add(const std::string& path);
    // False when `path` is not in the list.
    bool remove(const std::string& path);
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

// Whether the window opens a file of this name when it is dropped on it: a scene (.scn) or geometry
// (.geo) file, in either case of letters.
bool isDocumentFileName(const std::string& path);

// The user's settings file: vistra/vistra.conf under $XDG_CONFIG_HOME, or under ~/.config when that
// is unset or not absolute. Never in the data store: the store and its environment file are shared.
std::string userSettingsFile();

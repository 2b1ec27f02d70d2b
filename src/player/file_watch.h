// Watching the files of a show for changes (preview --watch), on inotify.
// The folders that hold the watched files are watched rather than the files
// themselves: an editor that saves by writing a new file and renaming it
// over the old one replaces the file's inode, and a watch on that inode
// would go quiet. A change is reported once the files have been quiet for
// kWatchDebounce, so that a save that touches a file several times (or
// several files) gives one reload, made after the last write.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>

constexpr std::chrono::milliseconds kWatchDebounce{250};

struct FileWatch {
    int descriptor = -1;                           // the inotify instance, -1 when not started
    std::map<int, std::filesystem::path> folders;  // watch descriptor -> the folder it watches
    std::set<std::filesystem::path> files;         // absolute paths of the watched files
    bool changed = false;                          // a watched file changed since the last report
    std::chrono::steady_clock::time_point lastChange;
};

// Opens the inotify instance (non-blocking). False, with the reason in
// `error`, when the system refuses one.
bool StartFileWatch(FileWatch& watch, std::string& error);

// Watches `file` (made absolute against the working directory) through its
// folder. A folder that cannot be watched is skipped with a line on
// standard error. Does nothing before StartFileWatch.
void WatchFile(FileWatch& watch, const std::filesystem::path& file);

// Forgets every watched file and folder; the instance stays open.
void ForgetWatchedFiles(FileWatch& watch);

// Takes the events that arrived and returns true once, at `now`, when a
// watched file changed (written, created, replaced, removed) and no further
// change came for kWatchDebounce. Never blocks.
bool FileWatchDue(FileWatch& watch, std::chrono::steady_clock::time_point now);

// Closes the instance and forgets everything. Safe when not started.
void StopFileWatch(FileWatch& watch);

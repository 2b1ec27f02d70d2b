// The browser build has no files to watch: a published show's files come
// from the web server once. The page never asks for --watch; a watch asked
// for says why it cannot be.
#include "player/file_watch.h"

bool StartFileWatch(FileWatch&, std::string& error)
{
    error = "a browser cannot watch the show's files";
    return false;
}

// Not started, so there is nothing to watch, forget or close.
void WatchFile(FileWatch&, const std::filesystem::path&) {}
void ForgetWatchedFiles(FileWatch&) {}
void StopFileWatch(FileWatch&) {}

bool FileWatchDue(FileWatch&, std::chrono::steady_clock::time_point)
{
    return false;
}

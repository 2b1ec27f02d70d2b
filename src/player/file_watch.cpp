// The show's files watched through their folders with inotify.
#include "player/file_watch.h"

#include "common/byte_reader.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every way an editor or a generator can leave a new version of a file:
// written in place, written anew, renamed over it, or removed (the show then
// reloads without it).
constexpr std::uint32_t kChangeEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// The watched path of `file`: absolute and without "." or ".." parts, as the
// events' folder and name put it together.
fs::path WatchedPath(const fs::path& file)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal();
}

// One batch of events as the kernel hands them over: each a fixed header
// (descriptor, mask, cookie, name length) and a zero-padded name. Notes the
// ones that name a watched file.
void TakeEvents(FileWatch& watch, const std::uint8_t* bytes, std::size_t size,
                std::chrono::steady_clock::time_point now)
{
    ByteReader reader(bytes, size);
    while (!reader.AtEnd()) {
        auto descriptor = reader.Read<std::int32_t>();
        auto mask = reader.Read<std::uint32_t>();
        reader.Read<std::uint32_t>();  // cookie: pairs of renames are not needed
        auto length = reader.Read<std::uint32_t>();
        std::span<const std::uint8_t> name = reader.Take(length);
        if (reader.failed) return;
        auto folder = watch.folders.find(descriptor);
        if (folder == watch.folders.end() || !(mask & kChangeEvents)) continue;
        const char* text = reinterpret_cast<const char*>(name.data());
        if (!watch.files.count(folder->second / std::string(text, strnlen(text, name.size())))) continue;
        watch.changed = true;
        watch.lastChange = now;
    }
}

}  // namespace

bool StartFileWatch(FileWatch& watch, std::string& error)
{
    StopFileWatch(watch);
    watch.descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.descriptor < 0) {
        error = std::string("cannot watch files: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void WatchFile(FileWatch& watch, const fs::path& file)
{
    if (watch.descriptor < 0) return;
    fs::path path = WatchedPath(file);
    fs::path folder = path.parent_path();
    if (!watch.files.insert(path).second) return;
    int descriptor = inotify_add_watch(watch.descriptor, folder.c_str(), kChangeEvents | IN_ONLYDIR);
    if (descriptor < 0) {
        std::fprintf(stderr, "miraveld: --watch: cannot watch the folder %s: %s\n", folder.c_str(),
                     std::strerror(errno));
        return;
    }
    // Watching a folder twice gives its first descriptor back.
    watch.folders[descriptor] = folder;
}

void ForgetWatchedFiles(FileWatch& watch)
{
    for (const auto& [descriptor, folder] : watch.folders) inotify_rm_watch(watch.descriptor, descriptor);
    watch.folders.clear();
    watch.files.clear();
    watch.changed = false;
}

bool FileWatchDue(FileWatch& watch, std::chrono::steady_clock::time_point now)
{
    if (watch.descriptor < 0) return false;
    // Aligned for the kernel's event records.
    alignas(struct inotify_event) std::uint8_t buffer[4096];
    for (;;) {
        ssize_t got = read(watch.descriptor, buffer, sizeof buffer);
        if (got <= 0) break;
        TakeEvents(watch, buffer, static_cast<std::size_t>(got), now);
    }
    if (!watch.changed || now - watch.lastChange < kWatchDebounce) return false;
    watch.changed = false;
    return true;
}

void StopFileWatch(FileWatch& watch)
{
    if (watch.descriptor >= 0) close(watch.descriptor);
    watch = FileWatch{};
}

// Replacing a file through a temporary file beside it and one rename.
#include "common/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds the texts that Begin, Commit and WriteFileReplacing hand back. For example,
// Failure("write", "out/a.txt", "No space left on device") gives "cannot write out/a.txt: No space
// left on device".
std::string Failure(const char* verb, const fs::path& path, const std::string& reason)
{
    return std::string("cannot ") + verb + " " + path.string() + ": " + reason;
}

// The permission bits a new file gets from open(..., 0666).
mode_t NewFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and the old mask is put straight
    // back. With a mask of 022 the result is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept
{
    // On a self-move, Abandon would delete the very temporary file that is meant to be kept.
    if (this != &other) {
        Abandon();
        target = std::move(other.target);
        // The exchange leaves `other` with an empty temporary path, so its destructor's Abandon
        // removes nothing.
        temporary = std::exchange(other.temporary, {});
    }
    return *this;
}

bool FileReplacement::Begin(const fs::path& path, std::string& error)
{
    // A replacement begun earlier on this object is dropped first, and its temporary file is
    // removed.
    Abandon();
    std::error_code ec;
    target = path;
    // A link is resolved to its final file so that the rename replaces that file and not the link.
    // If resolving fails, the link's own path stays the target.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) target = resolved;
    }
    fs::file_status status = fs::status(target, ec);
    // A missing target is accepted, since it becomes a new file; only an existing target that is
    // not a regular file is refused.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = Failure("create", path, fs::is_directory(status) ? "it is a folder" : "it is not a regular file");
        return false;
    }
    // Hidden and unique: ".NAME.XXXXXX" beside the target, created exclusively.
    fs::path name = target.filename();
    // For a target "shots/a.png" the pattern is "shots/.a.png.XXXXXX". mkstemp rewrites the X's in
    // place, hence the writable, NUL-terminated copy.
    std::string pattern = (target.parent_path() / ("." + name.string() + ".XXXXXX")).string();
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    int fd = mkstemp(text.data());
    if (fd < 0) {
        error = Failure("create", path, std::strerror(errno));
        return false;
    }
    // Only the name is kept; callers reopen the file through TemporaryPath.
    close(fd);
    temporary = text.data();
    return true;
}

bool FileReplacement::Commit(std::string& error)
{
    struct stat old{};
    // An existing target passes on all its mode bits (07777, including setuid, setgid and sticky).
    // A new file gets what the umask leaves.
    mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    // The mode is set before the rename, so the file that appears under the target's name already
    // has it. errno comes from whichever step failed.
    if (chmod(temporary.c_str(), mode) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = Failure("write", target, std::strerror(errno));
        Abandon();
        return false;
    }
    // Clearing the name keeps the destructor's Abandon from deleting the file that now sits at the
    // target.
    temporary.clear();
    return true;
}

void FileReplacement::Abandon()
{
    // An empty name means nothing is pending (never begun, committed or abandoned), so repeated
    // calls do nothing.
    if (temporary.empty()) return;
    std::error_code ec;
    fs::remove(temporary, ec);
    temporary.clear();
}

bool BeginReplacement(const fs::path& target, FileReplacement& replacement, std::string& error)
{
    std::error_code ec;
    // A bare name such as "a.txt" has no folder to create; folders that already exist leave `ec`
    // clear.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot create the folder " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    return replacement.Begin(target, error);
}

bool WriteFileReplacing(const fs::path& target, std::span<const std::uint8_t> bytes, std::string& error)
{
    FileReplacement replacement;
    if (!BeginReplacement(target, replacement, error)) return false;
    std::FILE* out = std::fopen(replacement.TemporaryPath().c_str(), "wb");
    // A failed open and a short write both count as not written. fclose flushes what is buffered,
    // so its failure counts too.
    bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        error = Failure("write", target, std::strerror(errno));
        // Returning destroys `replacement`, whose destructor removes the temporary file; the
        // target is left as it was.
        return false;
    }
    return replacement.Commit(error);
}

// Writing a file without losing the one it replaces. The new content goes
// into a temporary file beside the target (in the same folder, so that the
// final rename stays on one file system) and replaces the target in one
// rename once it is complete: until then the target is untouched, and a
// write that fails or is given up leaves no trace of itself. Every file the
// program writes for the user (a recording, a packed archive, unpacked
// entries) goes this way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(FileReplacement&& other) noexcept { *this = std::move(other); }
    // Gives up this replacement and takes over `other`'s.
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    // Gives up an unfinished replacement: the temporary file is removed.
    ~FileReplacement() { Abandon(); }

    // Creates an empty temporary file beside `target` (a symbolic link is
    // followed: the file it points to is the one replaced), with a name no
    // other file has. False, with `error` set to "cannot create TARGET:
    // REASON", when the folder does not take a new file or the target exists
    // and is not a regular file (a device or folder is never replaced).
    bool Begin(const std::filesystem::path& target, std::string& error);

    // The temporary file to write to, by name; empty before Begin.
    const std::filesystem::path& TemporaryPath() const { return temporary; }
    // The file that Commit replaces.
    const std::filesystem::path& TargetPath() const { return target; }

    // Renames the finished temporary file over the target. The result gets
    // the old file's permissions, or for a new file those the umask leaves.
    // False with `error` set ("cannot write TARGET: REASON"); the temporary
    // file is then removed.
    bool Commit(std::string& error);

    // Removes the temporary file; the target stays as it was. Safe at any time.
    void Abandon();

private:
    std::filesystem::path target;
    std::filesystem::path temporary;
};

// Creates the folders above `target`, then begins `replacement` of it (for
// output written piece by piece). False with `error` set as below.
bool BeginReplacement(const std::filesystem::path& target, FileReplacement& replacement, std::string& error);

// Writes `bytes` as the whole content of `target` through a replacement,
// creating the folders above it first. False with `error` set ("cannot create
// the folder ...", "cannot create/write TARGET: REASON"); the target is then
// as it was.
bool WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, std::string& error);

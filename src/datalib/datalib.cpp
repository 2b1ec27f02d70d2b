// The data library: loose files of the show folder first, then the archive;
// and the single read cursor that the stream-like loaders share.
#include "datalib/datalib.h"

#include "datalib/archive.h"
#include "common/log.h"
#include "common/warnings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

// The one data-library state of the process; every function below reads or changes it.
DataLibState gDataLib;

namespace {

// Wipes the key material the archive's reader kept for the next look-up.
void ForgetArchiveKey()
{
    // There is no archive before LibOpen or after ResetDataLib, so there is nothing to wipe.
    if (gDataLib.archive) RarArchiveForgetKey(*gDataLib.archive);
}

}  // namespace

void ResetDataLib()
{
    // The key is wiped before the state, and the archive that holds it, is replaced.
    ForgetArchiveKey();
    gDataLib = DataLibState{};
}

void LibOpen(std::string_view archivePath, std::string_view password)
{
    gDataLib.library.archivePath = std::string(archivePath);
    gDataLib.library.archivePassword = std::string(password);
    gDataLib.library.archiveSet = true;
    // Another archive or password: nothing read so far holds.
    ForgetArchiveKey();
    // A fresh RarArchive drops the old index, the kept solid bytes and the stream position.
    gDataLib.archive = std::make_unique<RarArchive>();
}

// While a LibLoading exists, LibLoadFile sets keepKey, so the key schedule survives from one
// look-up to the next. The destructor ends that and wipes the key.
LibLoading::LibLoading() { gDataLib.loading = true; }

LibLoading::~LibLoading()
{
    gDataLib.loading = false;
    ForgetArchiveKey();
}

bool IsShowPasswordForm(std::string_view password)
{
    // Accepts exactly ten characters: "0x" or "0X" followed by eight hex digits in either case,
    // such as "0x1a2B3c4D".
    if (password.size() != 10 || password[0] != '0' || (password[1] != 'x' && password[1] != 'X')) return false;
    return std::all_of(password.begin() + 2, password.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

namespace {

constexpr const char* kNoLooseFile = "no such file in the show folder";
constexpr const char* kRefusedName = "refused: the name leads outside the show folder";

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // ASCII only: 'A' (65) becomes 'a' (97), while bytes outside A-Z, UTF-8 included, are
        // compared unchanged.
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// The warning's reason for a name that neither the show folder nor the
// archive gave. `looseReason` is the show folder's answer; `openError` the
// errno of opening the archive.
std::string ArchiveMissReason(ArchiveMiss miss, int openError, const std::string& looseReason)
{
    const std::string& archive = gDataLib.library.archivePath;
    switch (miss) {
    case ArchiveMiss::Unreadable:
        // ENOENT means there is no archive file at all, so only the show folder's answer is given.
        if (openError == ENOENT) return looseReason;
        return looseReason + "; the archive " + archive + " cannot be read: " + std::strerror(openError);
    case ArchiveMiss::NotAnArchive: return looseReason + "; " + archive + " is not a data archive";
    case ArchiveMiss::CutShort: return "not in the show folder, and the archive " + archive + " is cut short";
    case ArchiveMiss::NotFound:
        // A loose file that exists but failed (unreadable, not regular, ambiguous, refused) keeps
        // its own reason, not the combined "not found" text. The comparison is by content.
        if (looseReason != kNoLooseFile) return looseReason;
        return "no such file in the show folder or the archive " + archive;
    case ArchiveMiss::NoPassword:
        return "its entry in " + archive + " is encrypted and no password is set (--password-file or MIRAVELD_PASSWORD)";
    case ArchiveMiss::WrongPassword:
        return "wrong password for " + archive +
               ": the encrypted entry fails its check (passwords are compared as text: 0x5EC0DE42 and 0x5ec0de42 "
               "differ)";
    case ArchiveMiss::Damaged: return "its entry in " + archive + " is damaged";
    case ArchiveMiss::None: break;
    }
    return looseReason;
}

}  // namespace

// Splits on both '/' and '\\'. Empty and "." components are skipped, while ".." refuses the whole
// name. For example, "maps\\.\\a//b.png" gives {"maps", "a", "b.png"}, "a/../b" is refused, and
// "./" is refused because it leaves no parts.
bool SplitDataName(std::string_view name, std::vector<std::string>& parts)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    // A drive prefix ("C:") names another volume on the system the data was made on.
    if (name.size() >= 2 && name[1] == ':') return false;
    std::string part;
    auto flush = [&]() {
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == "..") return false;
        parts.push_back(std::move(part));
        part.clear();
        return true;
    };
    for (char c : name) {
        // An embedded NUL would end the name early for the operating system.
        if (c == '\0') return false;
        if (c == '/' || c == '\\') {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    return flush() && !parts.empty();
}

// Walks the parts from the working directory. Each part is first tried exactly, then by a
// case-blind scan of its folder, so "TEX/Wall.PNG" finds "tex/wall.png".
std::optional<fs::path> ResolveLooseName(std::string_view name, std::string* reason)
{
    auto missing = [&](const char* why) -> std::optional<fs::path> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    std::vector<std::string> parts;
    if (!SplitDataName(name, parts)) {
        Log() << "ERROR : refused file name " << name << " (outside the show folder)\n";
        return missing(kRefusedName);
    }
    fs::path path;
    std::error_code ec;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        fs::path exact = path / parts[i];
        // symlink_status counts a link as present without following it; what it points to is
        // checked at the end.
        if (fs::exists(fs::symlink_status(exact, ec)) && !ec) {
            path = exact;
            continue;
        }
        // The exact name is absent: look for the one entry that differs only in case.
        fs::path match;
        int matches = 0;
        fs::path folder = path.empty() ? fs::path(".") : path;
        // A read error in the folder stops the scan, and only the entries read so far are counted.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualsIgnoringAsciiCase(it->path().filename().string(), parts[i])) {
                match = path / it->path().filename();
                ++matches;
            }
        }
        if (matches == 0) return missing(kNoLooseFile);
        // If "a.png" and "A.PNG" both exist, "a.Png" is refused rather than resolved to either.
        if (matches > 1) {
            Log() << "ERROR : ambiguous file name " << name << " (several files match it without regard to case)\n";
            return missing("several files of the show folder match the name without regard to case");
        }
        path = match;
    }
    // Follows links, so a link to a regular file is accepted and a folder is refused.
    if (!fs::is_regular_file(path, ec)) return missing("not a regular file");
    return path;
}

bool LibLoadFile(std::string_view name, std::vector<std::uint8_t>& data)
{
    data.clear();
    Log() << "BIN=" << name << "\n";

    std::string looseReason;
    if (auto path = ResolveLooseName(name, &looseReason)) {
        // Opening at the end lets tellg give the size.
        std::ifstream file(*path, std::ios::binary | std::ios::ate);
        if (!file) {
            looseReason = std::string("cannot read it: ") + std::strerror(errno);
        } else {
            std::streamoff size = file.tellg();
            // tellg gives -1 when it fails; that is read as an empty file.
            if (size < 0) size = 0;
            try {
                // An allocation too large to satisfy becomes a warning and a false result, not an
                // escaping exception.
                data.resize(static_cast<std::size_t>(size));
            } catch (const std::bad_alloc&) {
                Log() << "ERROR : could not allocate " << static_cast<long long>(size) << " bytes \n";
                data = {};
                WarnData(name, "too large to load (" + std::to_string(size) + " bytes)");
                return false;
            }
            file.seekg(0);
            file.read(reinterpret_cast<char*>(data.data()), size);
            // A file that shrank after tellg yields fewer bytes than `size` and falls through to
            // the archive.
            if (file.gcount() == size) {
                std::vector<fs::path>& read = gDataLib.looseFilesRead;
                // Each loose path is recorded once, in the order it was first read, for
                // TakeLooseFilesRead.
                if (std::find(read.begin(), read.end(), *path) == read.end()) read.push_back(*path);
                return true;
            }
            // The file changed under us or could not be read: treat it as absent.
            data.clear();
            looseReason = "cannot read it: it changed while it was read";
        }
    }

    const DataLibrary& lib = gDataLib.library;
    // Without an archive, the show folder's reason becomes the warning.
    if (!lib.archiveSet) {
        Log() << "ERROR : could not load file " << name << " form disk\n";
        WarnData(name, looseReason);
        return false;
    }
    ArchiveMiss miss = ArchiveMiss::None;
    gDataLib.archive->keepKey = gDataLib.loading;
    if (RarArchiveExtract(*gDataLib.archive, name, lib.archivePath, lib.archivePassword, data, &miss)) return true;
    // errno is captured before logging can change it; ArchiveMissReason uses it only for
    // Unreadable.
    int openError = errno;
    data = {};
    Log() << "ERROR : Lib doesn't contain file " << name << "\n";
    WarnData(name, ArchiveMissReason(miss, openError, looseReason));
    return false;
}

std::vector<fs::path> TakeLooseFilesRead()
{
    std::vector<fs::path> read;
    // The swap returns the list and leaves it empty, so the next call reports only later reads.
    read.swap(gDataLib.looseFilesRead);
    return read;
}

bool LibCursorOpen(std::string_view name)
{
    FileCursor& cursor = gDataLib.cursor;
    std::vector<std::uint8_t> data;
    if (!LibLoadFile(name, data)) {
        // A failed open also closes any earlier cursor, so LibCursorRead then returns 0.
        LibCursorClose();
        return false;
    }
    cursor.buffer = std::move(data);
    cursor.position = 0;
    cursor.open = true;
    return true;
}

std::size_t LibCursorRead(void* destination, std::size_t count)
{
    FileCursor& cursor = gDataLib.cursor;
    if (!cursor.open) return 0;
    // The count is clamped to the bytes left, so at the end it returns 0. Since `position` only
    // grows by `n`, it never passes buffer.size().
    std::size_t n = std::min(count, cursor.buffer.size() - cursor.position);
    if (n) std::memcpy(destination, cursor.buffer.data() + cursor.position, n);
    cursor.position += n;
    return n;
}

void LibCursorClose()
{
    FileCursor& cursor = gDataLib.cursor;
    // Assigning {} releases the buffer's memory, not just its contents.
    if (cursor.open) cursor.buffer = {};
    cursor.position = 0;
    cursor.open = false;
}

// The data library: every data file of the show (script, textures, scenes,
// lightmaps, visibility lists) is asked for by the name the data gives it and
// handed back whole. A loose file in the show folder wins; otherwise the name
// is looked up in the data archive.
//
// Loose names are confined to the show folder (the working directory): an
// absolute name or one with a ".." component is refused. Names made on Windows
// use '\' as a separator and any letter case: '\' separates folders, and when
// the exact name does not exist the one file that matches it without regard to
// ASCII case is taken (several matches are refused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DataLibrary {
    std::string archivePath;
    std::string archivePassword;  // never logged or shown
    bool archiveSet = false;
};

struct FileCursor {
    std::vector<std::uint8_t> buffer;
    std::size_t position = 0;
    bool open = false;
};

struct RarArchive;  // datalib/archive.h

// The library's globals: its settings, the archive as read so far, the one
// read cursor and the loose files read.
struct DataLibState {
    DataLibrary library;
    // Made by LibOpen: the archive's index and the entries kept from it, for
    // the whole run (the key material is wiped after every look-up, or at the
    // end of a LibLoading).
    std::unique_ptr<RarArchive> archive;
    bool loading = false;  // a LibLoading lives
    FileCursor cursor;
    std::vector<std::filesystem::path> looseFilesRead;  // since the last TakeLooseFilesRead, each once
};
extern DataLibState gDataLib;

// Back to the state before LibOpen, with the cursor closed (tests).
void ResetDataLib();

// Sets the archive name and password; does not look at the archive itself.
// The first look-up in the archive indexes it; a look-up after the archive
// file changed on disk indexes it afresh.
void LibOpen(std::string_view archivePath, std::string_view password);

// A show's loading, from its construction to its end: meanwhile the
// archive's reader keeps its password copy and the key schedule made from it
// for the next look-up instead of wiping them after each (making the schedule
// costs more than deciphering a small file); its end wipes them, and later
// look-ups wipe them again at their own end. The library's own password copy
// (DataLibrary) stays for the preview's reloads.
struct LibLoading {
    LibLoading();
    ~LibLoading();
    LibLoading(const LibLoading&) = delete;
    LibLoading& operator=(const LibLoading&) = delete;
};

// Loads the named file whole into `data`. True when loaded (an empty file
// is loaded with size 0), false on failure with `data` empty, a log line and the
// name's warning on standard error (common/warnings.h) with the reason: no
// such file, a refused name, the archive missing, cut short or not an
// archive, no password or a wrong one, a damaged entry.
[[nodiscard]] bool LibLoadFile(std::string_view name, std::vector<std::uint8_t>& data);

// The loose files that LibLoadFile has read since the last call, each once,
// as paths inside the show folder; the list starts again empty. A preview
// that reloads its show when one of them changes asks for them.
std::vector<std::filesystem::path> TakeLooseFilesRead();

// Loads the named file into the cursor at position 0. true = loaded, false = failed
// (nothing readable then). Does not release a file that is still open.
[[nodiscard]] bool LibCursorOpen(std::string_view name);

// Copies up to `count` next bytes of the cursor's file; returns how many were
// copied: fewer at the end of the file, 0 after it or with no file open.
std::size_t LibCursorRead(void* destination, std::size_t count);

// Frees the cursor's file, if one is open.
void LibCursorClose();

// Splits a data name into its folder components ('\' and '/' both separate;
// empty and "." components are dropped). False for a name that would leave its
// folder: absolute, with a drive prefix ("C:"), a ".." component or a zero
// byte, or with no component at all. Loose names and the names the archive
// extractor writes are confined by it.
bool SplitDataName(std::string_view name, std::vector<std::string>& parts);

// Resolves a loose-file name of the data to a path inside the show folder, by
// the rules above; nullopt (with a log line for refused or ambiguous names)
// when no such file exists, with `reason`, when given, saying why ("no such
// file in the show folder", ...). Also used for the music file, which is never
// packed.
std::optional<std::filesystem::path> ResolveLooseName(std::string_view name, std::string* reason = nullptr);

// True for the archive password form of the show format: "0x" and eight
// hexadecimal digits.
bool IsShowPasswordForm(std::string_view password);

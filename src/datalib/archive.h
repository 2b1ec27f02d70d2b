// The data archive reader: RAR 2.0 entries behind the engine's own marker.
#pragma once

#include "datalib/rar_reader.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// Why a look-up gave no bytes.
enum class ArchiveMiss {
    None,           // found
    Unreadable,     // the archive file does not open (errno tells why)
    NotAnArchive,   // it does not start with an archive marker
    CutShort,       // the file ends inside a header or a data area
    NotFound,       // no entry of that name before the archive ends
    NoPassword,     // the entry is encrypted and no password is set
    WrongPassword,  // the entry is encrypted and fails its check with the password set
    Damaged,        // the entry (or a solid one before it) cannot be decoded or fails its check
};

// Extracts the entry `name` of the archive at `archivePath` (entry names are
// compared after the archive's name rule). True with the entry's bytes in
// `data`, or false with `data` empty when the archive is missing or unreadable, the
// name is absent, the entry is damaged, the password is wrong or the CRC fails;
// `miss`, when given, receives which. A wanted entry that is encrypted while no
// password is set is also logged.
[[nodiscard]] bool RarExtractFile(std::string_view name, std::string_view archivePath, std::string_view password,
                   std::vector<std::uint8_t>& data, ArchiveMiss* miss = nullptr);

// The same look-up in an archive that is already open (read from its start;
// the stream stays open).
[[nodiscard]] bool RarExtractStream(std::FILE* archive, std::string_view name, std::string_view password,
                     std::vector<std::uint8_t>& data, ArchiveMiss* miss = nullptr);

// Bytes of a solid stream's entries an archive keeps at most.
constexpr std::uint64_t kRarKeptBytesLimit = 256u << 20;

// One entry of an archive's index, and what the solid stream found when it
// passed it.
struct RarIndexEntry {
    RarEntry entry;
    std::vector<std::uint8_t> kept;          // its bytes, checked, when `held`
    bool held = false;
    ArchiveMiss failure = ArchiveMiss::None;  // set once its decoding failed
};

// An archive read for many look-ups: its block headers are walked once, on
// the first look-up, into an index, and a look-up goes straight to its entry.
// In a solid archive the entries the stream passes on its way to the wanted
// one are kept (checked, up to `keptLimit` bytes: the first ones that fit)
// and the stream stops after the wanted entry, where the next look-up
// further on takes it up; a look-up of an entry behind it that is not kept
// (the wanted entries are not) starts the stream again from the start.
// Results and failures are those of a walk from the start for each look-up.
// The reader's password copy and cipher state are wiped at the end of every
// look-up, unless `keepKey` is set (while a show loads): the password copy
// and its key schedule then stay for the next look-up, until
// RarArchiveForgetKey. The kept bytes and the decompressor's state are not
// key material.
struct RarArchive {
    bool indexed = false;
    // The file as indexed: another size, time or file under the name is
    // another archive.
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds

    ArchiveMiss refused = ArchiveMiss::None;  // NotAnArchive or CutShort: no entry can be read
    bool solid = false;
    std::vector<RarIndexEntry> entries;        // file blocks in archive order, up to where the walk ended
    ArchiveMiss walkEnd = ArchiveMiss::NotFound;  // what a name that is not among them gets

    std::size_t streamNext = 0;  // the entry that `reader`'s solid stream goes on with; 0: from the start
    std::uint64_t keptBytes = 0;
    std::uint64_t keptLimit = kRarKeptBytesLimit;
    bool keepKey = false;
    RarReaderState reader;  // this archive's own, with its decompressor
};

// Wipes the password copy and key schedule that `archive` kept (keepKey).
void RarArchiveForgetKey(RarArchive& archive);

// RarExtractFile through `archive`, which holds what earlier look-ups of the
// same archive found; it is indexed afresh when the file at `archivePath` is
// no longer the one it indexed (its size, modification time or file changed).
[[nodiscard]] bool RarArchiveExtract(RarArchive& archive, std::string_view name, std::string_view archivePath,
                      std::string_view password, std::vector<std::uint8_t>& data, ArchiveMiss* miss = nullptr);

// The same in an archive that is already open; `file` must be the archive
// that `archive` indexed, if it has.
[[nodiscard]] bool RarArchiveRead(RarArchive& archive, std::FILE* file, std::string_view name, std::string_view password,
                   std::vector<std::uint8_t>& data, ArchiveMiss* miss = nullptr);

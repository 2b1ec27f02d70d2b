// The data archive reader: RAR 2.0 entries behind the engine's own marker.
#pragma once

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
// compared after the archive's name rule). Returns 1 with the entry's bytes in
// `data`, or 0 with `data` empty when the archive is missing or unreadable, the
// name is absent, the entry is damaged, the password is wrong or the CRC fails;
// `miss`, when given, receives which. A wanted entry that is encrypted while no
// password is set is also logged.
int RarExtractFile(std::string_view name, std::string_view archivePath, std::string_view password,
                   std::vector<std::uint8_t>& data, ArchiveMiss* miss = nullptr);

// The same look-up in an archive that is already open (read from its start;
// the stream stays open).
int RarExtractStream(std::FILE* archive, std::string_view name, std::string_view password,
                     std::vector<std::uint8_t>& data, ArchiveMiss* miss = nullptr);

// The data archive reader: RAR 2.0 entries behind the engine's own marker.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// Extracts the entry `name` of the archive at `archivePath` (entry names are
// compared after the archive's name rule). Returns 1 with the entry's bytes in
// `data`, or 0 with `data` empty when the archive is missing or unreadable, the
// name is absent, the entry is damaged, the password is wrong or the CRC fails.
// A wanted entry that is encrypted while no password is set is also logged.
int RarExtractFile(std::string_view name, std::string_view archivePath, std::string_view password,
                   std::vector<std::uint8_t>& data);

// The same look-up in an archive that is already open (read from its start;
// the stream stays open).
int RarExtractStream(std::FILE* archive, std::string_view name, std::string_view password,
                     std::vector<std::uint8_t>& data);

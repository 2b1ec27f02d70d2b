// Archive look-up: walks the archive from its start to the first entry whose
// name matches, carrying a solid stream along, and returns that entry's bytes.
#include "datalib/archive.h"

#include "datalib/rar_reader.h"
#include "common/log.h"

#include <string>

namespace {

// Why an entry the look-up had to decode could not be.
ArchiveMiss EntryFailure(const RarEntry& entry)
{
    if (entry.dataStart + entry.dataSize > gRarReader.archiveSize) return ArchiveMiss::CutShort;
    if (entry.flags & kRarEncrypted)
        return gRarReader.password.empty() ? ArchiveMiss::NoPassword : ArchiveMiss::WrongPassword;
    return ArchiveMiss::Damaged;
}

// Why the walk ended without the entry.
ArchiveMiss WalkEnded()
{
    switch (gRarReader.stop) {
    case RarStop::CutShort: return ArchiveMiss::CutShort;
    case RarStop::Damaged: return ArchiveMiss::Damaged;
    case RarStop::None: break;
    }
    return ArchiveMiss::NotFound;
}

ArchiveMiss ExtractFromOpenArchive(std::string_view name, std::vector<std::uint8_t>& data)
{
    RarEntry entry;
    for (;;) {
        // The end of the archive, a damaged header or a sub-block ends the look-up.
        if (RarNextBlock(entry) != RarBlock::File) return WalkEnded();
        bool wanted = RarNamesMatch(name, entry.name);
        if (wanted && (entry.flags & kRarEncrypted) && gRarReader.password.empty())
            Log() << "encrypted entry, no password set\n";
        if (gRarReader.solid || wanted) {
            if (!RarProcessEntry(entry, wanted ? &data : nullptr)) return EntryFailure(entry);
        }
        if (wanted) return ArchiveMiss::None;
    }
}

}  // namespace

int RarExtractStream(std::FILE* archive, std::string_view name, std::string_view password,
                     std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    data.clear();
    ArchiveMiss result = ArchiveMiss::NotAnArchive;
    if (RarOpenArchive(archive, password, false))
        result = ExtractFromOpenArchive(name, data);
    else if (gRarReader.stop == RarStop::CutShort)
        result = ArchiveMiss::CutShort;
    RarCloseArchive();
    if (result != ArchiveMiss::None) data = {};
    if (miss) *miss = result;
    return result == ArchiveMiss::None ? 1 : 0;
}

int RarExtractFile(std::string_view name, std::string_view archivePath, std::string_view password,
                   std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    data.clear();
    std::FILE* archive = std::fopen(std::string(archivePath).c_str(), "rb");
    if (!archive) {
        if (miss) *miss = ArchiveMiss::Unreadable;
        return 0;
    }
    int result = RarExtractStream(archive, name, password, data, miss);
    std::fclose(archive);
    return result;
}

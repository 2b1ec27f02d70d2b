// Archive look-up: walks the archive from its start to the first entry whose
// name matches, carrying a solid stream along, and returns that entry's bytes.
#include "datalib/archive.h"

#include "datalib/rar_reader.h"
#include "common/log.h"

#include <string>

namespace {

int ExtractFromOpenArchive(std::string_view name, std::vector<std::uint8_t>& data)
{
    RarEntry entry;
    for (;;) {
        // The end of the archive, a damaged header or a sub-block ends the look-up.
        if (RarNextBlock(entry) != RarBlock::File) return 0;
        bool wanted = RarNamesMatch(name, entry.name);
        if (wanted && (entry.flags & kRarEncrypted) && gRarReader.password.empty())
            Log() << "encrypted entry, no password set\n";
        if (gRarReader.solid || wanted) {
            if (!RarProcessEntry(entry, wanted ? &data : nullptr)) return 0;
        }
        if (wanted) return 1;
    }
}

}  // namespace

int RarExtractStream(std::FILE* archive, std::string_view name, std::string_view password,
                     std::vector<std::uint8_t>& data)
{
    data.clear();
    int result = 0;
    if (RarOpenArchive(archive, password, false)) result = ExtractFromOpenArchive(name, data);
    RarCloseArchive();
    if (!result) data = {};
    return result;
}

int RarExtractFile(std::string_view name, std::string_view archivePath, std::string_view password,
                   std::vector<std::uint8_t>& data)
{
    data.clear();
    std::FILE* archive = std::fopen(std::string(archivePath).c_str(), "rb");
    if (!archive) return 0;
    int result = RarExtractStream(archive, name, password, data);
    std::fclose(archive);
    return result;
}

// Archive look-up: the archive's block headers walked once into an index,
// then each look-up goes to the first entry whose name matches. A solid
// stream is carried along from where the last look-up left it, and the
// entries it passes are kept, so that a show loading its files one after the
// other decodes and deciphers the archive once. Every look-up gives what a
// walk from the archive's start would: the same bytes, the same failures.
#include "datalib/archive.h"

#include "datalib/rar_reader.h"
#include "common/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace {

// Why an entry the look-up had to decode could not be.
ArchiveMiss EntryFailure(const RarReaderState& reader, const RarEntry& entry)
{
    if (entry.dataStart + entry.dataSize > reader.archiveSize) return ArchiveMiss::CutShort;
    if (entry.flags & kRarEncrypted)
        return reader.password.empty() ? ArchiveMiss::NoPassword : ArchiveMiss::WrongPassword;
    return ArchiveMiss::Damaged;
}

// Why the walk ended without the entry.
ArchiveMiss WalkEnded(const RarReaderState& reader)
{
    switch (reader.stop) {
    case RarStop::CutShort: return ArchiveMiss::CutShort;
    case RarStop::Damaged: return ArchiveMiss::Damaged;
    case RarStop::None: break;
    }
    return ArchiveMiss::NotFound;
}

// Why RarOpenArchive refused the file.
ArchiveMiss OpenRefused(const RarReaderState& reader)
{
    return reader.stop == RarStop::CutShort ? ArchiveMiss::CutShort : ArchiveMiss::NotAnArchive;
}

// Walks the block headers of `file` into the index.
void IndexArchive(RarArchive& archive, std::FILE* file)
{
    archive.indexed = true;
    if (!RarOpenArchive(archive.reader, file, "", false)) {
        archive.refused = OpenRefused(archive.reader);
        return;
    }
    archive.solid = archive.reader.solid;
    RarEntry entry;
    // The end of the archive, a damaged header or a sub-block ends the walk.
    while (RarNextBlock(archive.reader, entry) == RarBlock::File) archive.entries.emplace_back().entry = entry;
    archive.walkEnd = WalkEnded(archive.reader);
}

// Carries the solid stream over an entry ahead of the wanted one, keeping
// its bytes (when they are whole and fit) for a later look-up.
void PassEntry(RarArchive& archive, RarIndexEntry& slot)
{
    const RarEntry& entry = slot.entry;
    bool keep = !slot.held && slot.failure == ArchiveMiss::None && entry.method != kRarMethodStored &&
                archive.keptBytes + entry.unpackedSize <= archive.keptLimit;
    if (!keep) {
        RarProcessEntry(archive.reader, entry, nullptr);
        return;
    }
    if (RarProcessEntry(archive.reader, entry, &slot.kept)) {
        slot.held = true;
        archive.keptBytes += slot.kept.size();
    } else {
        slot.kept = {};
        slot.failure = EntryFailure(archive.reader, entry);
    }
}

// The look-up itself, with `archive`'s own reader.
ArchiveMiss FindInArchive(RarArchive& archive, std::FILE* file, std::string_view name, std::string_view password,
                          std::vector<std::uint8_t>& data)
{
    RarReaderState& reader = archive.reader;
    if (!archive.indexed) IndexArchive(archive, file);
    if (archive.refused != ArchiveMiss::None) return archive.refused;
    auto& entries = archive.entries;
    auto match = std::find_if(entries.begin(), entries.end(),
                              [&](const RarIndexEntry& e) { return RarNamesMatch(name, e.entry.name); });
    if (match == entries.end()) return archive.walkEnd;
    const std::size_t wanted = static_cast<std::size_t>(match - entries.begin());
    RarIndexEntry& slot = *match;
    const RarEntry& entry = slot.entry;

    // The kept stream goes on; otherwise a fresh one starts, as every look-up
    // of a non-solid archive does.
    if (archive.solid && archive.streamNext > 0)
        RarResumeArchive(reader, file, password);
    else if (!RarOpenArchive(reader, file, password, false))
        return OpenRefused(reader);
    // In a solid archive every entry ahead of the wanted one is processed:
    // one that cannot be ends the look-up.
    if (archive.solid)
        for (std::size_t i = 0; i < wanted; ++i)
            if (!RarCanProcessEntry(reader, entries[i].entry)) return EntryFailure(reader, entries[i].entry);

    if ((entry.flags & kRarEncrypted) && reader.password.empty()) Log() << "encrypted entry, no password set\n";
    if (slot.held) {
        try {
            data = slot.kept;
        } catch (const std::bad_alloc&) {
            return EntryFailure(reader, entry);
        }
        return ArchiveMiss::None;
    }
    if (slot.failure != ArchiveMiss::None) return slot.failure;
    // A stored entry does not touch the solid stream.
    if (!archive.solid || entry.method == kRarMethodStored)
        return RarProcessEntry(reader, entry, &data) ? ArchiveMiss::None : EntryFailure(reader, entry);

    // An entry behind the stream that is not kept: the stream starts again.
    if (wanted < archive.streamNext) {
        if (!RarOpenArchive(reader, file, password, false)) return OpenRefused(reader);
        archive.streamNext = 0;
    }
    for (; archive.streamNext < wanted; ++archive.streamNext) PassEntry(archive, entries[archive.streamNext]);
    bool whole = RarProcessEntry(reader, entry, &data);
    archive.streamNext = wanted + 1;
    // The wanted entry is not kept: a show asks for each file once, and a
    // copy of every file would double the memory and time of loading them.
    if (!whole) return slot.failure = EntryFailure(archive.reader, entry);
    return ArchiveMiss::None;
}

bool LookUpResult(ArchiveMiss result, std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    if (result != ArchiveMiss::None) data = {};
    if (miss) *miss = result;
    return result == ArchiveMiss::None;
}

}  // namespace

bool RarArchiveRead(RarArchive& archive, std::FILE* file, std::string_view name, std::string_view password,
                   std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    data.clear();
    ArchiveMiss result = FindInArchive(archive, file, name, password, data);
    if (archive.keepKey)
        RarSuspendArchive(archive.reader);
    else
        RarCloseArchive(archive.reader);
    return LookUpResult(result, data, miss);
}

void RarArchiveForgetKey(RarArchive& archive)
{
    RarForgetPassword(archive.reader);
}

bool RarArchiveExtract(RarArchive& archive, std::string_view name, std::string_view archivePath,
                      std::string_view password, std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    data.clear();
    std::FILE* file = std::fopen(std::string(archivePath).c_str(), "rb");
    if (!file) {
        if (miss) *miss = ArchiveMiss::Unreadable;
        return false;
    }
    struct stat info {};
    bool known = fstat(fileno(file), &info) == 0;
    auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    if (!known || !archive.indexed || archive.device != info.st_dev || archive.inode != info.st_ino ||
        archive.size != static_cast<std::uint64_t>(info.st_size) || archive.modified != nanoseconds(info.st_mtim)) {
        // Another archive, or the same rewritten: nothing found so far holds.
        const std::uint64_t limit = archive.keptLimit;
        const bool keepKey = archive.keepKey;
        RarArchiveForgetKey(archive);
        archive = RarArchive{};
        archive.keptLimit = limit;
        archive.keepKey = keepKey;
        archive.device = info.st_dev;
        archive.inode = info.st_ino;
        archive.size = static_cast<std::uint64_t>(info.st_size);
        archive.modified = nanoseconds(info.st_mtim);
    }
    bool result = RarArchiveRead(archive, file, name, password, data, miss);
    std::fclose(file);
    return result;
}

bool RarExtractStream(std::FILE* file, std::string_view name, std::string_view password,
                     std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    data.clear();
    // An index and a reader for this look-up alone: nothing is worth keeping.
    RarArchive archive;
    archive.keptLimit = 0;
    ArchiveMiss result = FindInArchive(archive, file, name, password, data);
    RarCloseArchive(archive.reader);
    return LookUpResult(result, data, miss);
}

bool RarExtractFile(std::string_view name, std::string_view archivePath, std::string_view password,
                   std::vector<std::uint8_t>& data, ArchiveMiss* miss)
{
    data.clear();
    std::FILE* archive = std::fopen(std::string(archivePath).c_str(), "rb");
    if (!archive) {
        if (miss) *miss = ArchiveMiss::Unreadable;
        return false;
    }
    bool result = RarExtractStream(archive, name, password, data, miss);
    std::fclose(archive);
    return result;
}

// `miraveld unpack`: lists or extracts the entries of a data archive.
//
//   miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]
//
// Extraction writes every entry (or the entries matching the NAMEs under the
// archive's name rule) below DIR, backslashes in stored names becoming
// folders. Names that are absolute or climb out of DIR are refused; an entry
// that fails its CRC check is not written; a file already in DIR is replaced
// only once the entry's bytes are all written beside it. Archives with the
// usual RAR marker are read too.
#include "tools/tools.h"

#include "common/file_replacement.h"
#include "datalib/datalib.h"
#include "datalib/rar_reader.h"
#include "datalib/password.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct UnpackCommand {
    bool list = false;
    std::string outDir = ".", passwordFile, archivePath;
    std::vector<std::string> names;
};

// Reads unpack's words; the mistake, or empty.
std::string ParseUnpackArguments(const std::vector<std::string>& args, UnpackCommand& command)
{
    auto read = [&command](std::string_view option, const std::string& value) -> std::string {
        if (option.empty()) {
            (command.archivePath.empty() ? command.archivePath : command.names.emplace_back()) = value;
        } else if (option == "--list") {
            command.list = true;
        } else if (option == "-o") {
            command.outDir = value;
        } else if (option == "--password-file") {
            command.passwordFile = value;
        }
        return {};
    };
    if (std::string problem = ReadCommandLine(UnpackCommandLine(), args, read); !problem.empty()) return problem;
    if (command.archivePath.empty()) return "no archive named";
    return {};
}

// The path below the output folder for a stored name, or empty when the
// name would leave it.
fs::path OutputPath(const std::string& name)
{
    std::vector<std::string> parts;
    fs::path path;
    if (SplitDataName(name, parts))
        for (const std::string& part : parts) path /= part;
    return path;
}

void PrintEntry(const RarEntry& e)
{
    std::printf("%10u %10u  0x%02x  %c%c  %s\n", e.packedSize, e.unpackedSize, e.method,
                (e.flags & kRarEncrypted) ? 'E' : '-', (e.flags & kRarSolidEntry) ? 'S' : '-', e.name.c_str());
}

}  // namespace

const CommandLine& UnpackCommandLine()
{
    static const CommandLine command{
        .name = "unpack",
        .synopsis = {"[--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]"},
        .summary = {"list or extract a data archive"},
        .options = {{"--list"}, {"-o", "DIR"}, {"--password-file", "FILE"}},
        // After the archive, a word with a dash is an entry's name.
        .looksLikeOption = [](std::string_view word, std::size_t operandsBefore) {
            return operandsBefore == 0 && word.size() > 1 && word[0] == '-';
        },
    };
    return command;
}

int RunUnpack(const std::vector<std::string>& args)
{
    UnpackCommand command;
    if (std::string problem = ParseUnpackArguments(args, command); !problem.empty()) {
        std::fputs(UsageErrorText(UnpackCommandLine(), problem).c_str(), stderr);
        return 2;
    }
    const bool list = command.list;
    const std::string& archivePath = command.archivePath;
    const std::vector<std::string>& names = command.names;

    std::string password, error;
    if (!list && !LoadPassword(command.passwordFile, false, password, error)) {
        std::fprintf(stderr, "miraveld unpack: %s\n", error.c_str());
        return 1;
    }
    std::FILE* file = std::fopen(archivePath.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "miraveld unpack: cannot read %s: %s\n", archivePath.c_str(), std::strerror(errno));
        return 1;
    }
    // The decoder asks for 8 KiB at a time: a larger buffer makes fewer reads.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    RarReaderState reader;
    bool opened = RarOpenArchive(reader, file, password, true);
    SecureWipe(password.data(), password.size());
    if (!opened) {
        bool cut = reader.stop == RarStop::CutShort;
        RarCloseArchive(reader);
        std::fclose(file);
        std::fprintf(stderr, "miraveld unpack: %s %s\n", archivePath.c_str(),
                     cut ? "is cut short before its first entry" : "is not a data archive");
        return 1;
    }

    int result = 0;
    std::vector<bool> found(names.size(), false);
    bool haveKey = !reader.password.empty();
    if (list) std::printf("%10s %10s  %-4s  %-2s  %s\n", "packed", "unpacked", "meth", "fl", "name");
    RarEntry entry;
    for (RarBlock block; (block = RarNextBlock(reader, entry)) != RarBlock::End;) {
        if (block != RarBlock::File) continue;
        if (list) {
            PrintEntry(entry);
            continue;
        }
        bool wanted = names.empty();
        for (std::size_t n = 0; n < names.size(); ++n)
            if (!found[n] && RarNamesMatch(names[n], entry.name)) found[n] = wanted = true;
        if (!wanted && !reader.solid) continue;

        fs::path relative = wanted ? OutputPath(entry.name) : fs::path();
        if (wanted && relative.empty()) {
            std::fprintf(stderr, "miraveld unpack: refused the name %s (outside the output folder)\n", entry.name.c_str());
            result = 1;
            wanted = false;
            if (!reader.solid) continue;
        }
        if (wanted && (entry.flags & kRarEncrypted) && !haveKey) {
            std::fprintf(stderr, "miraveld unpack: %s: encrypted entry, no password set (--password-file or MIRAVELD_PASSWORD)\n",
                         entry.name.c_str());
            result = 1;
            wanted = false;
            if (!reader.solid) continue;
        }
        if (!wanted) {
            RarProcessEntry(reader, entry, nullptr);
            continue;
        }
        // The bytes go from the decoder's window straight into the
        // replacement file, which takes the target's place only when the
        // entry is whole.
        const fs::path target = fs::path(command.outDir) / relative;
        std::string error;
        FileReplacement replacement;
        std::FILE* out = nullptr;
        if (BeginReplacement(target, replacement, error))
            out = std::fopen(replacement.TemporaryPath().c_str(), "wb");
        if (!out) {
            if (error.empty()) error = "cannot write " + target.string() + ": " + std::strerror(errno);
            std::fprintf(stderr, "miraveld unpack: %s\n", error.c_str());
            result = 1;
            RarProcessEntry(reader, entry, nullptr);  // the solid stream goes on
            continue;
        }
        bool ok = RarProcessEntryToFile(reader, entry, out);
        bool writeFailed = !ok && reader.sinkFailed;
        int writeError = errno;
        if (std::fclose(out) != 0 && ok) {
            ok = false;
            writeFailed = true;
            writeError = errno;
        }
        if (writeFailed) {
            std::fprintf(stderr, "miraveld unpack: cannot write %s: %s\n", target.c_str(), std::strerror(writeError));
            result = 1;
            continue;
        }
        if (!ok) {
            const char* why = entry.dataStart + entry.dataSize > reader.archiveSize ? "the archive is cut short in it"
                              : (entry.flags & kRarEncrypted)                           ? "wrong password or damaged entry"
                                                                                        : "damaged entry";
            std::fprintf(stderr, "miraveld unpack: %s: %s, not written\n", entry.name.c_str(), why);
            result = 1;
            continue;
        }
        if (!replacement.Commit(error)) {
            std::fprintf(stderr, "miraveld unpack: %s\n", error.c_str());
            result = 1;
        }
    }
    // The walk ends early in a cut or damaged archive: what follows is lost.
    if (reader.stop != RarStop::None) {
        std::fprintf(stderr, "miraveld unpack: %s is %s; the entries after the last one %s are missing\n",
                     archivePath.c_str(), reader.stop == RarStop::CutShort ? "cut short" : "damaged",
                     list ? "listed" : "read");
        result = 1;
    }
    RarCloseArchive(reader);
    std::fclose(file);
    for (std::size_t n = 0; n < names.size(); ++n)
        if (!found[n]) {
            std::fprintf(stderr, "miraveld unpack: %s: no such entry\n", names[n].c_str());
            result = 1;
        }
    return result;
}

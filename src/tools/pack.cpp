// `miraveld pack`: builds a data archive from files and folders.
//
//   miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off]
//                 [--rar-marker] [--password-file FILE] FILE_OR_FOLDER...
//
// Entries come in the order given; a folder is walked in sorted name order
// and its files are stored under their path relative to it, with backslashes
// between folders, as archivers on MS-DOS wrote them. Folders themselves get
// no entry. The password (from --password-file or MIRAVELD_PASSWORD) enciphers
// every entry; it is never printed. Without one the archive is not encrypted,
// which a warning says. The archive is written beside ARCHIVE and replaces
// it only once complete.
#include "tools/tools.h"

#include "common/file_replacement.h"
#include "datalib/datalib.h"
#include "datalib/rar_reader.h"
#include "datalib/password.h"
#include "datalib/rar_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The format keeps sizes in 32 bits and the reader counts them signed.
constexpr std::uintmax_t kMaxFileSize = 0x7FFFFFFF;
constexpr std::size_t kMaxPasswordLength = 127;
constexpr std::size_t kMaxStoredName = 0xFFFF - 32;

struct PackSource {
    fs::path path;
    std::string name;  // stored name
};

struct PackCommand {
    RarWriterOptions options;
    std::string output, passwordFile;
    std::vector<std::string> inputs;
};

int Usage(const std::string& problem)
{
    std::fputs(UsageErrorText(PackCommandLine(), problem).c_str(), stderr);
    return 2;
}

// Reads pack's words; the mistake, or empty.
std::string ParsePackArguments(const std::vector<std::string>& args, PackCommand& command)
{
    auto read = [&command](std::string_view option, const std::string& value) -> std::string {
        RarWriterOptions& options = command.options;
        if (option.empty()) {
            command.inputs.push_back(value);
        } else if (option == "-o") {
            command.output = value;
        } else if (option == "--store") {
            options.store = true;
        } else if (option == "--solid") {
            options.solid = true;
        } else if (option == "--rar-marker") {
            options.rarMarker = true;
        } else if (option == "--audio") {
            if (value != "auto" && value != "off") return "--audio takes auto or off";
            options.audioAuto = value == "auto";
        } else if (option == "--password-file") {
            command.passwordFile = value;
        }
        return {};
    };
    if (std::string problem = ReadCommandLine(PackCommandLine(), args, read); !problem.empty()) return problem;
    if (command.output.empty()) return "no archive named (-o ARCHIVE)";
    if (command.inputs.empty()) return "nothing to pack";
    return {};
}

// Files below `folder`, depth first in sorted name order.
bool WalkFolder(const fs::path& folder, const std::string& prefix, std::vector<PackSource>& sources)
{
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) {
        std::fprintf(stderr, "miraveld pack: cannot read the folder %s\n", folder.string().c_str());
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
    for (const auto& e : entries) {
        std::string name = prefix + e.path().filename().string();
        if (e.is_directory(ec) && !e.is_symlink(ec)) {
            if (!WalkFolder(e.path(), name + "\\", sources)) return false;
        } else if (e.is_regular_file(ec)) {
            sources.push_back({e.path(), name});
        }
    }
    return true;
}

// Reads the first `size` bytes of the file (its size when it was measured).
bool ReadWhole(const fs::path& path, std::uintmax_t size, std::vector<std::uint8_t>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

std::time_t ModificationTime(const fs::path& path)
{
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (ec) return 0;
    auto system = std::chrono::file_clock::to_sys(t);
    return std::chrono::system_clock::to_time_t(system);
}

// Names the engine cannot tell apart: it returns the first of them.
void WarnAboutNames(const std::vector<PackSource>& sources)
{
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].name.size() > kRarMaxNameLength)
            std::fprintf(stderr, "miraveld pack: warning: %s is longer than %zu bytes; the engine compares only those\n",
                         sources[i].name.c_str(), kRarMaxNameLength);
        for (std::size_t j = 0; j < i; ++j)
            if (RarNamesMatch(sources[i].name, sources[j].name)) {
                std::fprintf(stderr, "miraveld pack: warning: %s has the same archive name as %s; the engine reads only the first\n",
                             sources[i].name.c_str(), sources[j].name.c_str());
                break;
            }
    }
}

}  // namespace

const CommandLine& PackCommandLine()
{
    static const CommandLine command{
        .name = "pack",
        .synopsis = {"-o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]",
                     "[--password-file FILE] FILE_OR_FOLDER..."},
        .summary = {"build a data archive"},
        .options = {{"-o", "ARCHIVE", "", "-o needs a file name"},
                    {"--store"},
                    {"--solid"},
                    {"--rar-marker"},
                    {"--audio", "auto|off", "", "--audio takes auto or off"},
                    {"--password-file", "FILE", "", "--password-file needs a file name"}},
        .looksLikeOption = [](std::string_view word, std::size_t) { return word.size() > 1 && word[0] == '-'; },
        .doubleDashEndsOptions = true,
    };
    return command;
}

int RunPack(const std::vector<std::string>& args)
{
    PackCommand command;
    if (std::string problem = ParsePackArguments(args, command); !problem.empty()) return Usage(problem);
    RarWriterOptions& options = command.options;
    const std::string& output = command.output;

    std::string error;
    if (!LoadPassword(command.passwordFile, false, options.password, error)) {
        std::fprintf(stderr, "miraveld pack: %s\n", error.c_str());
        return 1;
    }
    if (options.password.size() > kMaxPasswordLength) {
        SecureWipe(options.password.data(), options.password.size());
        return Usage("the password is longer than 127 characters");
    }
    if (options.password.empty())
        std::fprintf(stderr,
                     "miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): "
                     "the archive is not encrypted\n");
    else if (!IsShowPasswordForm(options.password))
        std::fprintf(stderr,
                     "miraveld pack: warning: the password is not 0x followed by eight hexadecimal digits; "
                     "the player will not accept it\n");

    std::vector<PackSource> sources;
    std::error_code ec;
    for (const std::string& input : command.inputs) {
        fs::path path(input);
        if (fs::is_directory(path, ec)) {
            if (!WalkFolder(path, "", sources)) return 1;
        } else if (fs::is_regular_file(path, ec)) {
            sources.push_back({path, path.filename().string()});
        } else {
            std::fprintf(stderr, "miraveld pack: cannot read %s: %s\n", input.c_str(),
                         fs::exists(path, ec) ? "not a file or folder" : "no such file or folder");
            return 1;
        }
    }
    // The archive being written is not one of its own entries.
    std::erase_if(sources, [&](const PackSource& s) { return fs::equivalent(s.path, output, ec); });
    for (const PackSource& s : sources)
        if (s.name.size() > kMaxStoredName) {
            std::fprintf(stderr, "miraveld pack: the name %s is too long for the archive\n", s.name.c_str());
            return 1;
        }
    WarnAboutNames(sources);

    // Written beside the archive and put in its place once complete: an old
    // archive stays whole until then.
    FileReplacement replacement;
    if (!replacement.Begin(output, error)) {
        SecureWipe(options.password.data(), options.password.size());
        std::fprintf(stderr, "miraveld pack: %s\n", error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(replacement.TemporaryPath().c_str(), "wb");
    if (!out) {
        SecureWipe(options.password.data(), options.password.size());
        std::fprintf(stderr, "miraveld pack: cannot create %s: %s\n", output.c_str(), std::strerror(errno));
        return 1;
    }
    RarWriter writer;
    bool ok = RarWriterBegin(writer, out, options);
    SecureWipe(options.password.data(), options.password.size());
    if (!ok) std::fprintf(stderr, "miraveld pack: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
    std::uint64_t totalIn = 0, totalOut = 0;
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; ok && i < sources.size(); ++i) {
        const PackSource& s = sources[i];
        std::uintmax_t size = fs::file_size(s.path, ec);
        if (!ec && size > kMaxFileSize) {
            std::fprintf(stderr, "miraveld pack: %s is larger than an archive entry can be (2 GiB)\n",
                         s.path.string().c_str());
            ok = false;
            break;
        }
        errno = 0;
        if (ec || !ReadWhole(s.path, size, data)) {
            // Without an error from the system the file shrank while it was read.
            std::string reason = ec ? ec.message() : errno ? std::strerror(errno) : "it changed while it was read";
            std::fprintf(stderr, "miraveld pack: cannot read %s: %s\n", s.path.string().c_str(), reason.c_str());
            ok = false;
            break;
        }
        RarWrittenEntry written;
        if (!RarWriterAdd(writer, s.name, data, ModificationTime(s.path), written)) {
            std::fprintf(stderr, "miraveld pack: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
            ok = false;
            break;
        }
        totalIn += written.unpackedSize;
        totalOut += written.packedSize;
    }
    RarWriterEnd(writer);
    if (std::fclose(out) != 0 && ok) {
        std::fprintf(stderr, "miraveld pack: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
        ok = false;
    }
    if (ok && !replacement.Commit(error)) {
        std::fprintf(stderr, "miraveld pack: %s\n", error.c_str());
        ok = false;
    }
    if (!ok) return 1;
    std::printf("%zu files, %llu bytes packed into %llu\n", sources.size(), static_cast<unsigned long long>(totalIn),
                static_cast<unsigned long long>(totalOut));
    return 0;
}

// `miraveld publish SHOW_DIR -o SITE_DIR [--password-file FILE] [--serve [PORT]]`:
// writes a static web site that plays the show in a browser:
//
//   index.html, page.js, miraveld.js,        the web player (`make web`)
//   miraveld.wasm
//   show/...                                 the show's files, at their paths in SHOW_DIR
//   site.json                                what the page needs to know: the title, the
//                                            window size, the show's files, the password
//
// The show's files are those it reads: its `.init` is run headless as
// `check` runs it (a show check fails is not published), and the loose
// files it read, the music and the archive are taken; never the password
// file. Every file is first written beside its target, and only when all
// are written are they renamed over their targets, site.json last: a
// failure leaves SITE_DIR as it was, and the page never finds a site.json
// naming files of another publishing. Files of SITE_DIR this command did not
// write (.git, CNAME, ...) stay; files a previous site.json listed that are
// no longer part of the site are removed. --serve then serves SITE_DIR on
// 127.0.0.1 until the process is interrupted or terminated.
#include "tools/tools.h"

#include "common/file_replacement.h"
#include "common/within_folder.h"
#include "datalib/datalib.h"
#include "datalib/open_show.h"
#include "datalib/rar_cipher.h"
#include "media/music_settings.h"
#include "player/options.h"
#include "player/run.h"
#include "script/show.h"
#include "tools/headless_init.h"
#include "tools/http_server.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultPort = 8000;
constexpr int kHighestPort = 65535;
// The web player's files, as `make web` writes them.
constexpr const char* kPlayerFiles[] = {"index.html", "page.js", "miraveld.js", "miraveld.wasm"};
constexpr const char* kSiteList = "site.json";
// The folder of the site that holds the show's files.
constexpr const char* kSiteShowFolder = "show";

std::atomic<bool> gStopServing{false};

struct PublishCommand {
    std::string showDir;
    std::string siteDir;
    std::string passwordFile;
    bool serve = false;
    int port = kDefaultPort;
    bool help = false;
};

// A file of the site: where it comes from and its path in the site ("show/a.tga").
struct SiteFile {
    fs::path source;
    std::string name;
};

bool IsPortWord(std::string_view word)
{
    return !word.empty() && std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
}

// Reads publish's words into `command`; the mistake, or empty.
std::string ParsePublishArguments(const std::vector<std::string>& args, PublishCommand& command)
{
    bool showGiven = false;
    auto read = [&](std::string_view option, const std::string& value) -> std::string {
        if (option.empty()) {
            command.showDir = value;
            showGiven = true;
        } else if (option == "--help" || option == "-h") {
            command.help = true;
        } else if (option == "-o") {
            command.siteDir = value;
        } else if (option == "--password-file") {
            command.passwordFile = value;
        } else if (option == "--serve") {
            command.serve = true;
            if (!value.empty() && (!ParseNumber(value, command.port) || command.port > kHighestPort))
                return "--serve takes a port from 0 to " + std::to_string(kHighestPort) + ", not " + value;
        }
        return {};
    };
    if (std::string problem = ReadCommandLine(PublishCommandLine(), args, read); !problem.empty() || command.help)
        return problem;
    if (!showGiven) return "no show folder given";
    if (command.siteDir.empty()) return "no site folder given (-o SITE_DIR)";
    return {};
}

// The web player's folder: MIRAVELD_WEB_PLAYER, or where `make web` builds it.
fs::path WebPlayerFolder()
{
    const char* chosen = std::getenv("MIRAVELD_WEB_PLAYER");
    return fs::absolute(chosen && *chosen ? chosen : MIRAVELD_WEB_PLAYER_DIR);
}

// The show's files as the show folder (the working directory) holds them:
// the loose files `.init` read, the music, the archive; sorted, each once.
std::vector<fs::path> ShowFilesRead(const Show& show)
{
    std::vector<fs::path> files = TakeLooseFilesRead();
    if (show.music->enabled)
        if (auto music = ResolveLooseName(show.music->fileName)) files.push_back(*music);
    std::error_code ec;
    if (fs::is_regular_file(kShowArchive, ec)) files.emplace_back(kShowArchive);
    std::ranges::sort(files);
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// The names a previous site.json of ours listed under show/; none when it
// is missing or not such a list.
std::vector<std::string> PreviousShowFiles(const fs::path& siteList)
{
    std::error_code ec;
    if (!fs::is_regular_file(siteList, ec)) return {};
    std::ifstream in(siteList, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_object() || !list.contains("files") || !list["files"].is_array()) return {};
    std::vector<std::string> names;
    for (const nlohmann::json& entry : list["files"]) {
        if (!entry.is_string()) continue;
        const std::string name = entry.get<std::string>();
        // Only plain paths below show/: a list edited by hand cannot make us
        // remove anything else.
        std::vector<std::string> parts;
        std::string plain;
        if (!SplitDataName(name, parts) || parts.size() < 2 || parts.front() != kSiteShowFolder) continue;
        for (const std::string& part : parts) plain += (plain.empty() ? "" : "/") + part;
        if (plain == name) names.push_back(name);
    }
    return names;
}

// Creates `folder` and the folders above it that are missing, noting each
// one made in `made` (outermost first).
bool MakeFolders(const fs::path& folder, std::vector<fs::path>& made, std::string& error)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (folder.has_relative_path() && !MakeFolders(folder.parent_path(), made, error)) return false;
    if (!fs::create_directory(folder, ec) && ec) {
        error = "cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    made.push_back(folder);
    return true;
}

// The site's files written beside their targets, not yet in their place.
struct SiteWrite {
    std::vector<FileReplacement> files;  // committed in this order
    std::vector<fs::path> madeFolders;
};

// Gives up every file of `write` and removes the folders it made.
void GiveUp(SiteWrite& write)
{
    write.files.clear();
    std::error_code ec;
    for (auto folder = write.madeFolders.rbegin(); folder != write.madeFolders.rend(); ++folder) fs::remove(*folder, ec);
}

// Begins the replacement of `target` in `write`, making its folders.
FileReplacement* BeginSiteFile(SiteWrite& write, const fs::path& target, std::string& error)
{
    if (!MakeFolders(target.parent_path(), write.madeFolders, error)) return nullptr;
    FileReplacement replacement;
    if (!replacement.Begin(target, error)) return nullptr;
    write.files.push_back(std::move(replacement));
    return &write.files.back();
}

// Copies `file` beside its place in the site; false with `error` set.
bool StageCopy(SiteWrite& write, const fs::path& site, const SiteFile& file, std::string& error)
{
    const fs::path target = site / file.name;
    FileReplacement* replacement = BeginSiteFile(write, target, error);
    if (!replacement) return false;
    std::error_code ec;
    fs::copy_file(file.source, replacement->TemporaryPath(), fs::copy_options::overwrite_existing, ec);
    if (ec) error = "cannot copy " + file.source.string() + " to " + target.string() + ": " + ec.message();
    return !ec;
}

bool StageText(SiteWrite& write, const fs::path& target, const std::string& text, std::string& error)
{
    FileReplacement* replacement = BeginSiteFile(write, target, error);
    if (!replacement) return false;
    std::ofstream out(replacement->TemporaryPath(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) error = "cannot write " + target.string() + ": " + std::strerror(errno);
    return static_cast<bool>(out);
}

// site.json: the page's facts about the show. Text the show gave that is
// not UTF-8 (a title typed on an old system) gets replacement characters.
std::string SiteListText(const HeadlessInit& init, const std::vector<std::string>& showFiles,
                         const std::string& password)
{
    nlohmann::ordered_json list;
    list["title"] = init.windowTitle;
    list["width"] = init.width;
    list["height"] = init.height;
    list["files"] = showFiles;
    // The browser deciphers the archive itself, so it must have the password.
    if (!password.empty()) list["password"] = password;
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Removes the files of `previous` (names in the site) that are not in
// `current`, and the folders under show/ that leaves empty.
void RemoveLeftovers(const fs::path& site, const std::vector<std::string>& previous,
                     const std::vector<std::string>& current)
{
    std::error_code ec;
    for (const std::string& name : previous) {
        if (std::ranges::binary_search(current, name)) continue;
        const fs::path file = site / name;
        const fs::file_status status = fs::symlink_status(file, ec);
        if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
        fs::remove(file, ec);
        for (fs::path folder = file.parent_path(); folder != site / kSiteShowFolder && fs::remove(folder, ec);
             folder = folder.parent_path()) {
        }
    }
}

// "850 bytes", "12.3 kB", "1.2 MB".
std::string SizeText(std::uintmax_t bytes)
{
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    char text[32];
    if (bytes < 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

void StopServing(int) { gStopServing = true; }

// Serves `site` on `server` until SIGINT or SIGTERM.
void ServeUntilStopped(const HttpServer& server, const fs::path& site)
{
    struct sigaction action{};
    action.sa_handler = StopServing;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    ServeHttp(server, StaticFilesHandler(site), gStopServing);
}

}  // namespace

const CommandLine& PublishCommandLine()
{
    static const CommandLine command{
        .name = "publish",
        .synopsis = {"SHOW_DIR -o SITE_DIR [--password-file FILE] [--serve [PORT]]"},
        .summary = {"write a web site that plays the show in a browser",
                    "(options: miraveld publish --help)"},
        .about = "Writes a static web site that plays the show in SHOW_DIR in a browser: the web player\n"
                 "(index.html, page.js, miraveld.js, miraveld.wasm from `make web`, or from MIRAVELD_WEB_PLAYER),\n"
                 "the files the show reads under show/, and site.json. The show's .init is run headless\n"
                 "as `miraveld check` runs it: a show that fails the check is not published, and SITE_DIR\n"
                 "is then left as it was. Files of SITE_DIR that publish did not write stay. Serve the site\n"
                 "from any static web host; opened as a local file, index.html cannot load the show.\n",
        .options =
            {
                {"-o", "SITE_DIR", "the folder to write the site into (required)"},
                {"--password-file", "FILE",
                 "the archive password (otherwise MIRAVELD_PASSWORD), kept in site.json:\n"
                 "whoever has the site can read the show's data"},
                {"--serve", "PORT", "then serve the site on http://127.0.0.1:PORT/ until Ctrl+C\n(default 8000; 0: any free port)",
                 {}, false, IsPortWord},
                {"--help", "", "this text", {}, true},
                {"-h", "", "", {}, true},
            },
        .helpColumn = 27,
        .looksLikeOption = [](std::string_view word, std::size_t) { return word.size() > 1 && word[0] == '-'; },
        .maxOperands = 1,
        .hint = UsageHint::OwnHelp,
    };
    return command;
}

int RunPublish(const std::vector<std::string>& args)
{
    PublishCommand command;
    const std::string problem = ParsePublishArguments(args, command);
    if (command.help) {
        std::fputs(CommandHelpText(PublishCommandLine()).c_str(), stdout);
        return 0;
    }
    if (!problem.empty()) {
        std::fputs(UsageErrorText(PublishCommandLine(), problem).c_str(), stderr);
        return 2;
    }

    // The command line's paths belong to the starting folder: fixed before
    // the show folder becomes the working directory.
    std::error_code ec;
    if (!fs::is_directory(command.showDir, ec)) {
        std::fprintf(stderr, "miraveld publish: the show folder %s %s\n", command.showDir.c_str(),
                     fs::exists(command.showDir, ec) ? "is not a folder" : "does not exist");
        return 1;
    }
    const fs::path showDir = fs::canonical(command.showDir, ec);
    const fs::path site = fs::weakly_canonical(fs::absolute(command.siteDir), ec);
    if (IsWithinFolder(showDir, site)) {
        std::fprintf(stderr,
                     "miraveld publish: the site folder %s is inside the show folder %s, so the site would "
                     "copy itself: write it elsewhere\n",
                     command.siteDir.c_str(), command.showDir.c_str());
        return 2;
    }
    // The site's show/ would be the show's own files, replaced by copies of
    // themselves and removed when they leave the site.
    if (IsWithinFolder(site / kSiteShowFolder, showDir)) {
        std::fprintf(stderr,
                     "miraveld publish: the show folder %s is the site's own %s/ folder or inside it: write "
                     "the site elsewhere\n",
                     command.showDir.c_str(), kSiteShowFolder);
        return 2;
    }
    const fs::path player = WebPlayerFolder();
    for (const char* name : kPlayerFiles) {
        if (!fs::is_regular_file(player / name, ec)) {
            std::fprintf(stderr, "miraveld publish: the web player is not built (%s is missing): run make web\n",
                         (player / name).c_str());
            return 1;
        }
    }
    std::optional<fs::path> passwordFile;
    if (!command.passwordFile.empty()) passwordFile = fs::weakly_canonical(fs::absolute(command.passwordFile), ec);
    HttpServer server;
    std::string error;
    if (command.serve && !OpenHttpServer(command.port, server, error)) {
        std::fprintf(stderr, "miraveld publish: %s\n", error.c_str());
        return 1;
    }

    PlayOptions options;
    options.showDir = command.showDir;
    options.passwordFile = command.passwordFile;
    HeadlessInit init;
    if (!RunInitHeadless("publish", options, init) || !ReportDataFailures("publish")) return 1;

    std::vector<SiteFile> files;
    for (const char* name : kPlayerFiles) files.push_back({player / name, name});
    std::vector<std::string> showFiles;
    for (const fs::path& file : ShowFilesRead(*gRun.show)) {
        if (passwordFile && fs::equivalent(file, *passwordFile, ec)) {
            std::fprintf(stderr, "miraveld publish: warning: the show reads the password file %s; it is left out\n",
                         file.c_str());
            continue;
        }
        const std::string name = std::string(kSiteShowFolder) + "/" + file.generic_string();
        files.push_back({file, name});
        showFiles.push_back(name);
    }
    std::ranges::sort(showFiles);

    std::string password = gDataLib.library.archivePassword;
    std::string siteList = SiteListText(init, showFiles, password);
    SecureWipe(password.data(), password.size());
    const std::vector<std::string> previous = PreviousShowFiles(site / kSiteList);

    SiteWrite write;
    bool staged = std::ranges::all_of(files, [&](const SiteFile& file) { return StageCopy(write, site, file, error); }) &&
                  StageText(write, site / kSiteList, siteList, error);
    std::uintmax_t bytes = siteList.size();
    SecureWipe(siteList.data(), siteList.size());
    for (const SiteFile& file : files) bytes += fs::file_size(file.source, ec);
    for (std::size_t i = 0; staged && i < write.files.size(); ++i) staged = write.files[i].Commit(error);
    if (!staged) {
        GiveUp(write);
        std::fprintf(stderr, "miraveld publish: %s\n", error.c_str());
        return 1;
    }
    RemoveLeftovers(site, previous, showFiles);

    std::printf("published %s to %s: %zu files, %s (serve it from any static web host; opening index.html as a "
                "local file cannot work)\n",
                command.showDir.c_str(), command.siteDir.c_str(), write.files.size(), SizeText(bytes).c_str());
    if (!command.serve) return 0;
    std::printf("serving %s at http://127.0.0.1:%d/ (Ctrl+C stops)\n", command.siteDir.c_str(), server.port);
    std::fflush(stdout);
    ServeUntilStopped(server, site);
    return 0;
}

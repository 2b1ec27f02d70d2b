// `miraveld publish` as a user runs it, on the examples and on shows made
// here: the files a show reads and site.json, the password case, the
// failures that must leave the site folder as it was, republishing next to
// files that are not ours, and --serve. The web player is a stand-in folder
// of three small files (MIRAVELD_WEB_PLAYER).
#include "scene/scene_writer.h"
#include "support/http_client.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(MIRAVELD_SOURCE_DIR) / "examples";
// These files are copied to the site's top and counted in publish's file total.
const char* const kPlayerFiles[] = {"index.html", "page.js", "miraveld.js", "miraveld.wasm"};
// The sealed shows are packed with this password, and its text must not appear in publish's
// output.
constexpr const char* kPassword = "0x5EC0DE42";
constexpr const char* kServeNote =
    " (serve it from any static web host; opening index.html as a local file cannot work)\n";

// The path is put in single quotes for the shell command lines that `RunCommand` runs.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A stand-in for `make web`'s output.
void WritePlayer(const TempDir& dir)
{
    // Each file holds "player " and its name, so a test can tell a copied player file from the old
    // site's files.
    for (const char* name : kPlayerFiles) dir.Write(std::string("player/") + name, std::string("player ") + name);
}

// Runs miraveld with the stand-in player of `dir` (and `env`, "NAME=VALUE ...").
RunResult RunWithPlayer(const TempDir& dir, const std::string& args, const std::string& env = "")
{
    // The assignments come before the binary, so they hold for this one run only. With an empty
    // `env` the line just has an extra space.
    return RunCommand("MIRAVELD_WEB_PLAYER=" + Quoted(dir.Path() / "player") + " " + env + " '" + MIRAVELD_BINARY +
                      "' " + args);
}

// Every file and folder below `root` with its content ("/" for a folder);
// empty when `root` does not exist.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // Entries are keyed by path relative to `root`, with "/" as a folder's value. Comparing two
    // snapshots therefore catches any added, removed or changed file or folder.
    std::map<std::string, std::string> entries;
    if (!fs::exists(root)) return entries;
    for (const auto& e : fs::recursive_directory_iterator(root))
        entries[fs::relative(e.path(), root).string()] = e.is_directory() ? "/" : ReadFileText(e.path());
    return entries;
}

nlohmann::json SiteList(const fs::path& site) { return nlohmann::json::parse(ReadFileText(site / "site.json")); }

// A site published before, with files of the user's beside it.
void WriteOldSite(const fs::path& site)
{
    auto write = [&](const std::string& name, const std::string& text) {
        // The parent folders are made first, because `ofstream` does not create them.
        fs::create_directories((site / name).parent_path());
        std::ofstream(site / name, std::ios::binary) << text;
    };
    write("index.html", "old page");
    // Only `show/old.tga` is listed as a file of the site's. `CNAME` and the dot-folder are not
    // listed, so they are the user's.
    write("site.json", R"({"title": "old", "width": 640, "height": 480, "files": ["show/old.tga"]})");
    write("show/old.tga", "old picture");
    write(".git/HEAD", "ref: refs/heads/main\n");
    write("CNAME", "demo.example.org\n");
}

// A show with an archive holding stripes.tga (enciphered with kPassword when
// `encrypted`), the password in password.txt inside the show folder, and a
// script that loads a picture from the archive, a scene and, as an object
// list, the password file.
void WriteArchiveShow(const TempDir& dir, bool encrypted, const std::string& picture = "stripes.tga")
{
    // The password file sits in the show folder, where the script's `VisibleLoad` reads it. That
    // read is what the password test expects publish to warn about.
    dir.Write("show/password.txt", std::string(kPassword) + "\n");
    dir.Write("data/stripes.tga", ReadFileText(kExamples / "pictures" / "stripes.tga"));
    dir.Write("show/empty.3ds", WriteSceneFile(SceneFile{}));
    dir.Write("show/script.txt", ".init\nCreateWin(\"Sealed show\")\nt = TextureLoad(\"" + picture +
                                     "\")\ns = SceneLoad(\"empty.3ds\")\nv = VisibleLoad(s, \"password.txt\")\n"
                                     ".code\n0;100;Clear()\n.end\n");
    const std::string password = encrypted ? " --password-file " + Quoted(dir.Path() / "show" / "password.txt") : "";
    // The packed folder is `data`, so `stripes.tga` exists only inside the archive and not as a
    // file in the show folder.
    RunResult packed = RunMiraveld("pack -o " + Quoted(dir.Path() / "show" / "miraveld.dat") + password + " " +
                                   Quoted(dir.Path() / "data"));
    // A failure here returns from this helper only.
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
}

TEST(Publish, WritesThePlayerTheFilesTheShowReadsAndSiteJson)
{
    struct Case {
        const char* example;
        const char* title;
        std::vector<std::string> files;  // below show/
    };
    // Each list is exactly what publish must copy from the example, in the order `site.json` must
    // list it.
    const Case cases[] = {
        {"pictures", "MIRAVELD pictures", {"glow.tga", "script.txt", "stripes.tga", "sunset.jpg"}},
        {"music", "MIRAVELD music", {"script.txt", "tune.wav"}},
        // The scene's own textures and lightmaps, its list files; not its
        // README or generator.
        {"scene",
         "MIRAVELD scene",
         {"bricks.tga", "checker.tga", "lm_floor.tga", "lm_objects.tga", "lm_walls.tga", "no_walls.txt", "planks.tga",
          "room.3ds", "room.lm2", "script.txt", "stage.3ds", "stage_casters.txt", "stage_drawn.txt", "stripes.tga"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        TempDir dir;
        WritePlayer(dir);
        const fs::path show = kExamples / c.example, site = dir.Path() / "site";
        RunResult r = RunWithPlayer(dir, "publish " + Quoted(show) + " -o " + Quoted(site));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The total is the show's files, plus four player files, plus `site.json`. For the
        // pictures example that is 4 + 4 + 1 = 9 files.
        EXPECT_TRUE(r.out.starts_with("published " + show.string() + " to " + site.string() + ": " +
                                      std::to_string(c.files.size() + std::size(kPlayerFiles) + 1) + " files, "))
            << r.out;
        EXPECT_TRUE(r.out.ends_with(kServeNote)) << r.out;

        nlohmann::json expected = {{"title", c.title}, {"width", 640}, {"height", 480}, {"files", nlohmann::json::array()}};
        // `site.json`'s content is taken from the site itself, because `SiteList` checks it
        // separately. "show" is there as a folder.
        std::map<std::string, std::string> files = {{"site.json", ReadFileText(site / "site.json")}, {"show", "/"}};
        for (const std::string& name : c.files) {
            expected["files"].push_back("show/" + name);
            files["show/" + name] = ReadFileText(show / name);
        }
        for (const char* name : kPlayerFiles) files[name] = std::string("player ") + name;
        EXPECT_EQ(SiteList(site), expected);
        // Comparing the whole snapshot also proves that no other file was written to the site.
        EXPECT_EQ(Snapshot(site), files);
    }
}

TEST(Publish, ThePasswordGoesIntoSiteJsonAndThePasswordFileNowhere)
{
    TempDir dir;
    WritePlayer(dir);
    WriteArchiveShow(dir, true);
    const fs::path show = dir.Path() / "show", site = dir.Path() / "site";
    RunResult r = RunWithPlayer(dir, "publish " + Quoted(show) + " -o " + Quoted(site) + " --password-file " +
                                         Quoted(show / "password.txt"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The script reads `password.txt`, so publish warns and leaves that file out of the site.
    EXPECT_EQ(r.err, "miraveld publish: warning: the show reads the password file password.txt; it is left out\n");
    EXPECT_EQ(r.out.find(kPassword), std::string::npos);
    // The list has no `stripes.tga`, because that file lives inside `miraveld.dat`.
    const nlohmann::json expected = {{"title", "Sealed show"},
                                     {"width", 640},
                                     {"height", 480},
                                     {"files", {"show/empty.3ds", "show/miraveld.dat", "show/script.txt"}},
                                     {"password", kPassword}};
    EXPECT_EQ(SiteList(site), expected);
    EXPECT_FALSE(fs::exists(site / "show" / "password.txt"));
    // The archive is copied byte for byte.
    EXPECT_EQ(ReadFileText(site / "show" / "miraveld.dat"), ReadFileText(show / "miraveld.dat"));

    // From the environment as well; without one there is no "password".
    fs::remove(show / "password.txt");
    // The password file now holds no password, so the key can only come from `MIRAVELD_PASSWORD`.
    // The file keeps its name because the script still reads it.
    dir.Write("show/password.txt", "a list naming no object\r\n");
    r = RunWithPlayer(dir, "publish " + Quoted(show) + " -o " + Quoted(site), std::string("MIRAVELD_PASSWORD=") + kPassword);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SiteList(site)["password"], kPassword);
    TempDir plain;
    WritePlayer(plain);
    WriteArchiveShow(plain, false);
    r = RunWithPlayer(plain, "publish " + Quoted(plain.Path() / "show") + " -o " + Quoted(plain.Path() / "site"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // An unsealed archive with no password file and no environment value gives a `site.json`
    // without the key.
    EXPECT_FALSE(SiteList(plain.Path() / "site").contains("password"));
}

TEST(Publish, ATitleThatIsNotUtf8GetsReplacementCharacters)
{
    TempDir dir;
    WritePlayer(dir);
    // "Démo" as an old system typed it, in Latin-1.
    dir.Write("show/script.txt", ".init\nCreateWin(\"D\xe9mo\")\n.code\n0;100;Clear()\n.end\n");
    RunResult r = RunWithPlayer(dir, "publish " + Quoted(dir.Path() / "show") + " -o " + Quoted(dir.Path() / "site"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The byte 0xE9 is not valid UTF-8, so it becomes U+FFFD and the other characters stay.
    EXPECT_EQ(SiteList(dir.Path() / "site")["title"], "D\uFFFDmo");
}

TEST(Publish, FailuresLeaveTheSiteFolderAsItWas)
{
    struct Case {
        const char* what;
        // Makes the show in the folder; gives the show folder and the site
        // folder to publish to (the old site is at DIR/site).
        std::function<std::pair<fs::path, fs::path>(const TempDir& dir)> prepare;
        std::string args;  // more arguments, {dir} for the folder
        int exitCode;
        std::string err;  // {dir} for the folder; empty: check's error with publish's name
    };
    // The prepare step returns the stock example as the show, with the old site as the target.
    auto examplesShow = [](const char* example) {
        return [example](const TempDir& dir) { return std::pair(kExamples / example, dir.Path() / "site"); };
    };
    // Each case names what it breaks. An empty `err` means publish must print exactly what `check`
    // prints for the same show, with its name changed. The exit codes are 1 for failures of the
    // show or the folders, and 2 for a site and show that overlap.
    const Case cases[] = {
        {"a script that does not compile",
         [](const TempDir& dir) {
             dir.Write("show/script.txt", ".init\nCreateWin(\"x\")\n.code\n0;100;add(x x x)\n.end\n");
             return std::pair(dir.Path() / "show", dir.Path() / "site");
         },
         "", 1, ""},
        {"a picture the archive lacks",
         [](const TempDir& dir) {
             WriteArchiveShow(dir, false, "gone.tga");
             return std::pair(dir.Path() / "show", dir.Path() / "site");
         },
         "", 1, ""},
        {"a wrong password",
         [](const TempDir& dir) {
             WriteArchiveShow(dir, true);
             dir.Write("wrong.txt", "0x12345678");
             return std::pair(dir.Path() / "show", dir.Path() / "site");
         },
         "--password-file {dir}/wrong.txt", 1, ""},
        {"a password that is not of the show's form", examplesShow("pictures"), "--password-file {dir}/site/CNAME", 1,
         ""},
        {"no show folder",
         [](const TempDir& dir) { return std::pair(dir.Path() / "nothing", dir.Path() / "site"); },
         "", 1, "miraveld publish: the show folder {dir}/nothing does not exist\n"},
        {"a file as the show folder",
         [](const TempDir& dir) { return std::pair(dir.Path() / "site" / "CNAME", dir.Path() / "other"); },
         "", 1, "miraveld publish: the show folder {dir}/site/CNAME is not a folder\n"},
        {"the web player not built", examplesShow("pictures"), "", 1,
         "miraveld publish: the web player is not built ({dir}/player/miraveld.wasm is missing): run make web\n"},
        {"a file where the site folder should be",
         [](const TempDir& dir) { return std::pair(kExamples / "pictures", dir.Path() / "site" / "CNAME"); },
         "", 1, "miraveld publish: cannot create the folder {dir}/site/CNAME: File exists\n"},
        {"a folder where site.json goes, met after the show's folder and files were begun",
         [](const TempDir& dir) {
             // The old `show/` and `site.json` are removed and `site.json` is made a folder, so
             // publish starts its own files before it meets the folder.
             fs::remove_all(dir.Path() / "site" / "show");
             fs::remove(dir.Path() / "site" / "site.json");
             fs::create_directory(dir.Path() / "site" / "site.json");
             return std::pair(kExamples / "pictures", dir.Path() / "site");
         },
         "", 1, "miraveld publish: cannot create {dir}/site/site.json: it is a folder\n"},
        {"the site inside the show folder",
         [](const TempDir& dir) {
             dir.Write("site/script.txt", ".init\nCreateWin(\"x\")\n.code\n0;100;Clear()\n.end\n");
             return std::pair(dir.Path() / "site", dir.Path() / "site" / "web");
         },
         "", 2,
         "miraveld publish: the site folder {dir}/site/web is inside the show folder {dir}/site, so the site would copy "
         "itself: write it elsewhere\n"},
        {"the site folder is the show folder",
         [](const TempDir& dir) {
             dir.Write("site/script.txt", ".init\nCreateWin(\"x\")\n.code\n0;100;Clear()\n.end\n");
             // "site/." names the show folder itself, and publish must treat it as inside.
             return std::pair(dir.Path() / "site", dir.Path() / "site" / ".");
         },
         "", 2,
         "miraveld publish: the site folder {dir}/site/. is inside the show folder {dir}/site, so the site would copy "
         "itself: write it elsewhere\n"},
        {"the show in the site's show folder",
         [](const TempDir& dir) {
             dir.Write("site/show/script.txt", ".init\nCreateWin(\"x\")\n.code\n0;100;Clear()\n.end\n");
             return std::pair(dir.Path() / "site" / "show", dir.Path() / "site");
         },
         "", 2,
         "miraveld publish: the show folder {dir}/site/show is the site's own show/ folder or inside it: write the "
         "site elsewhere\n"},
    };
    auto fill = [](std::string text, const TempDir& dir) {
        // Every "{dir}" is replaced. The 5 is the length of "{dir}".
        for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.Path().string());
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteOldSite(dir.Path() / "site");
        auto [show, site] = c.prepare(dir);
        // The case is picked by its text. That case's player lacks `miraveld.wasm` and has dummy
        // content in its other files.
        if (std::string(c.what) != "the web player not built")
            WritePlayer(dir);
        else
            for (const char* name : {"index.html", "page.js", "miraveld.js"}) dir.Write(std::string("player/") + name, "x");
        // The snapshot covers the whole temporary folder, player and show included, so publish may
        // write nothing anywhere.
        const auto before = Snapshot(dir.Path());
        const std::string args = Quoted(show) + " -o " + Quoted(site) + " " + fill(c.args, dir);
        RunResult r = RunWithPlayer(dir, "publish " + args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        std::string err = fill(c.err, dir);
        if (err.empty()) {
            err = RunMiraveld("check " + Quoted(show) + " " + fill(c.args, dir)).err;
            // The 15 is the length of "miraveld check:". Every occurrence is renamed, so
            // multi-line errors match as well.
            for (std::size_t at; (at = err.find("miraveld check:")) != std::string::npos;)
                err.replace(at, 15, "miraveld publish:");
        }
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Snapshot(dir.Path()) == before) << "the folder changed";
        // A site folder that does not exist yet is not made (where the
        // failure is not the site folder's own).
        if (c.exitCode == 1 && site == dir.Path() / "site" && !fs::is_directory(site / "site.json")) {
            r = RunWithPlayer(dir, "publish " + Quoted(show) + " -o " + Quoted(dir.Path() / "new") + " " +
                                       fill(c.args, dir));
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_FALSE(fs::exists(dir.Path() / "new"));
        }
    }
}

TEST(Publish, RepublishingKeepsWhatIsNotOursAndRemovesWhatLeftTheSite)
{
    TempDir dir;
    WritePlayer(dir);
    const fs::path show = dir.Path() / "show", site = dir.Path() / "site";
    // A copy of the example is used, so the script can be edited without touching the sources.
    fs::copy(kExamples / "pictures", show);
    WriteOldSite(site);
    // `notes.txt` is not in the old `site.json`, so publish must keep it.
    dir.Write("site/show/notes.txt", "my notes");
    RunResult r = RunWithPlayer(dir, "publish " + Quoted(show) + " -o " + Quoted(site));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The old site's file is gone; what the user put there stays.
    EXPECT_FALSE(fs::exists(site / "show" / "old.tga"));
    EXPECT_EQ(ReadFileText(site / "show" / "notes.txt"), "my notes");
    EXPECT_EQ(ReadFileText(site / "show" / "glow.tga"), ReadFileText(show / "glow.tga"));

    // The show stops reading glow.tga; a hand-edited list names files
    // outside show/, which are never ours to remove.
    std::string script = ReadFileText(show / "script.txt");
    // Exactly the 8 characters of "glow.tga" are replaced by a picture the show already reads.
    script.replace(script.find("glow.tga"), 8, "stripes.tga");
    dir.Write("show/script.txt", script);
    nlohmann::json list = SiteList(site);
    // These names point outside `show/`: directly, through "..", through backslashes, or at player
    // files. Publish must not delete any of them, though the list names them.
    for (const char* name : {"CNAME", "show/../CNAME", "show\\..\\CNAME", ".git/HEAD", "index.html"})
        list["files"].push_back(name);
    dir.Write("site/site.json", list.dump());
    const auto user = Snapshot(site / ".git");
    r = RunWithPlayer(dir, "publish " + Quoted(show) + " -o " + Quoted(site));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(site / "show" / "glow.tga"));
    // The rewritten list holds only the show's current files, so the names added by hand are gone.
    EXPECT_EQ(SiteList(site)["files"], nlohmann::json({"show/script.txt", "show/stripes.tga", "show/sunset.jpg"}));
    EXPECT_EQ(Snapshot(site / ".git"), user);
    EXPECT_EQ(ReadFileText(site / "CNAME"), "demo.example.org\n");
    EXPECT_EQ(ReadFileText(site / "show" / "notes.txt"), "my notes");
    // The player's page replaces the old one.
    EXPECT_EQ(ReadFileText(site / "index.html"), "player index.html");
    // No file of ours is left half-written beside its place.
    for (const auto& [name, content] : Snapshot(site))
        EXPECT_TRUE(name == ".git" || name.starts_with(".git/") || !fs::path(name).filename().string().starts_with("."))
            << name;
}

TEST(Publish, ServesTheSiteUntilInterruptedOrTerminated)
{
    // The same run is made for both signals, and each must end the server with exit status 0.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        WritePlayer(dir);
        const fs::path site = dir.Path() / "site", out = dir.Path() / "out.txt";
        // "--serve 0" lets the system choose the port. Stdout goes to a file, where the port is
        // read once it is printed.
        BackgroundCommand serving("env MIRAVELD_WEB_PLAYER=" + Quoted(dir.Path() / "player") + " '" +
                                  MIRAVELD_BINARY + "' publish " + Quoted(kExamples / "music") + " -o " +
                                  Quoted(site) + " --serve 0 >" + Quoted(out));
        const std::string lead = "serving " + site.string() + " at http://127.0.0.1:";
        std::string text;
        // The file is polled up to 200 times at 50 ms each, so for up to 10 seconds.
        for (int i = 0; i < 200 && text.find(lead) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            text = ReadFileText(out);
        }
        const std::size_t at = text.find(lead);
        ASSERT_NE(at, std::string::npos) << text << serving.Err();
        EXPECT_TRUE(text.substr(at).ends_with("/ (Ctrl+C stops)\n")) << text;
        // `atoi` reads the digits after the lead and stops at the "/" after them.
        const int port = std::atoi(text.c_str() + at + lead.size());

        HttpReply reply = HttpExchange(port, "GET /site.json HTTP/1.1\r\n\r\n");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers["content-type"], "application/json");
        EXPECT_EQ(reply.body, ReadFileText(site / "site.json"));
        reply = HttpExchange(port, "GET /show/tune.wav HTTP/1.1\r\n\r\n");
        // The `.wav` extension must be served as `audio/wav`, with the show's exact bytes.
        EXPECT_EQ(reply.headers["content-type"], "audio/wav");
        EXPECT_EQ(reply.body, ReadFileText(kExamples / "music" / "tune.wav"));

        kill(serving.Pid(), signal);
        // The server must exit with status 0 within 5 seconds of the signal.
        EXPECT_EQ(serving.WaitForExit(std::chrono::seconds(5)), 0);
    }
}

}  // namespace

// What a user sees when a command fails, with the real binary: the exit
// code, a line on standard error with the real reason and path, and the file
// the command would have written left exactly as it was, with nothing
// beside it.
#include "capture_length.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(MIRAVELD_SOURCE_DIR) + "/examples/";

// Every file below `root` with its bytes, by path relative to it (hidden
// ones too: a temporary file left behind shows).
std::map<std::string, std::string> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFileText(entry.path());
    return files;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value)
{
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

TEST(Failures, EachFailureSaysWhyAndLeavesTheOldFileAsItWas)
{
    struct Case {
        const char* what;
        std::string setup;  // shell commands run first in the work folder
        std::string args;   // the command's arguments
        int exitCode;
        std::vector<std::string> lines;  // expected on standard error, whole lines
        std::string pattern = "";        // and a whole line of this form (ECMAScript), if given
    };
    // In the texts, {work} is the work folder (holding keep.avi, keep.dat,
    // in/ and out/wall.txt), {show} a show with a typo in its script,
    // {near} one whose typo is a slip of a procedure's name, {music} one
    // whose music file is missing, {examples} the examples.
    const std::string pack = "MIRAVELD_PASSWORD=0x12345678 '" + std::string(MIRAVELD_BINARY) + "' pack -o a.dat in";
    const Case cases[] = {
        {"a script that does not compile", "", "--headless --record keep.avi {show}", 1,
         {"script.txt:3: Unknow procedure - NoSuch"}},
        {"an encoder that does not exist", "", "--headless --record keep.avi --codec bogus {examples}clear", 1,
         {"miraveld: no recording kept; {work}/keep.avi is left as it was"},
         R"(miraveld: Error\.\.\.: --codec bogus cannot record: no video encoder named bogus )"
         R"(\(the encoders that work here: ([a-z0-9_-]+, )*mjpeg(, [a-z0-9_-]+)*\))"},
        {"a procedure name with a slip", "", "--headless {near}", 1,
         {"script.txt:3: Unknow procedure - Clera", "script.txt:3: did you mean Clear?"}},
        {"an archive password in the other case",
         "mkdir show pictures && printf 'a wall' > pictures/wall.tga && printf '0x5ec0de42' > password.txt && "
         "printf '.init\\nCreateWin(\"w\")\\nTextureLoad(\"wall.tga\")\\n.code\\n0;4;Clear()\\n' > show/script.txt && "
         "MIRAVELD_PASSWORD=0x5EC0DE42 '" + std::string(MIRAVELD_BINARY) + "' pack -o show/miraveld.dat pictures",
         "--headless --password-file password.txt show", 0,
         {"WARNING: wall.tga: wrong password for miraveld.dat: the encrypted entry fails its check (passwords are "
          "compared as text: 0x5EC0DE42 and 0x5ec0de42 differ)"}},
        {"music asked of a show without it", "", "--headless --record keep.avi --record-music {examples}clear", 1,
         {"miraveld: --record-music: the show has no music (its script never calls Music)",
          "miraveld: no recording kept; {work}/keep.avi is left as it was"}},
        {"a missing music file", "", "--headless --record keep.avi --record-music {music}", 1,
         {"miraveld: --record-music: the music tune.wav: no such file in the show folder",
          "miraveld: no recording kept; {work}/keep.avi is left as it was"}},
        {"a folder that does not exist", "", "--headless --record missing/out.avi {examples}clear", 1,
         {"miraveld: Error...: [Start] Cant create out.avi file (cannot create {work}/missing/out.avi: No such file "
          "or directory)"}},
        {"a folder in the file's place", "mkdir folder.avi", "--headless --record folder.avi {examples}clear", 1,
         {"miraveld: Error...: [Start] Cant create folder.avi file (cannot create {work}/folder.avi: it is a folder)"}},
        {"frames after the show's end", "", "--headless --frames 600-700 --png-dir {work}/frames {examples}clear", 1,
         {"miraveld: --frames 600-700: nothing written: the show ends at frame " +
          std::to_string(CaptureLength(1000) - 1) + " (10.04 s)"}},
        {"frames after the capture's end", "", "--headless --frames 500-510 --png-dir {work}/frames {examples}minute",
         1, {"miraveld: --frames 500-510: nothing written: the capture ends at frame 499 (its 20-second limit; "
              "--record-seconds 21 reaches frame 510)"}},
        {"a mistyped command", "", "chekc {examples}clear", 2,
         {"miraveld: unknown command 'chekc' (did you mean check?)"}},
        {"pack with an input that does not exist", "", "pack -o keep.dat in nothing", 1,
         {"miraveld pack: cannot read nothing: no such file or folder"}},
        {"pack into a folder that does not exist", "", "pack -o missing/a.dat in", 1,
         {"miraveld pack: cannot create missing/a.dat: No such file or directory"}},
        {"unpack with the wrong password", pack, "unpack -o out a.dat", 1,
         {"miraveld unpack: wall.txt: wrong password or damaged entry, not written"}},
    };
    TempDir shows;
    shows.Write("typo/script.txt", ".init\nCreateWin(\"typo\")\nNoSuch()\n.end\n");
    shows.Write("near/script.txt", ".init\nCreateWin(\"near\")\nClera()\n.end\n");
    shows.Write("music/script.txt", ".init\nCreateWin(\"music\")\nMusic(\"tune.wav\")\n.code\n0;100;Clear()\n.end\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        work.Write("keep.avi", "an older recording");
        work.Write("keep.dat", "an older archive");
        work.Write("in/wall.txt", "the packed wall");
        work.Write("out/wall.txt", "an older wall");
        auto expand = [&](std::string text) {
            for (const auto& [key, show] : {std::pair{"{show}", "typo"}, {"{music}", "music"}, {"{near}", "near"}})
                text = Replaced(text, key, (shows.Path() / show).string());
            return Replaced(Replaced(text, "{work}", work.Path().string()), "{examples}", kExamples);
        };
        if (!c.setup.empty()) ASSERT_EQ(RunCommand(c.setup, work.Path().string()).exitCode, 0);
        auto before = FilesBelow(work.Path());
        RunResult r = RunCommand("MIRAVELD_PASSWORD=0x0badc0de '" + std::string(MIRAVELD_BINARY) + "' " + expand(c.args),
                                 work.Path().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(("\n" + r.err).find("\n" + expand(line) + "\n"), std::string::npos) << expand(line) << "\n" << r.err;
        if (!c.pattern.empty())
            EXPECT_TRUE(std::regex_search(r.err, std::regex("(^|\n)" + c.pattern + "\n"))) << c.pattern << "\n" << r.err;
        EXPECT_EQ(r.err.find("recorded "), std::string::npos) << r.err;
        // Nothing changed, nothing added: no temporary file left behind.
        auto after = FilesBelow(work.Path());
        std::erase_if(after, [](const auto& file) { return file.first.starts_with("frames/"); });
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists(work.Path() / "frames") && !fs::is_empty(work.Path() / "frames"));
    }
}

TEST(Failures, ToolsReplaceAFileOnlyOnceTheNewOneIsWhole)
{
    TempDir work;
    work.Write("in/wall.txt", "the packed wall");
    work.Write("a.dat", "an older archive");
    work.Write("out/wall.txt", "an older wall");
    // Without a password the archive is packed, not encrypted, and said so.
    RunResult r = RunCommand("env -u MIRAVELD_PASSWORD '" + std::string(MIRAVELD_BINARY) + "' pack -o a.dat in",
                             work.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): the archive is not "
              "encrypted\n");
    r = RunCommand("env -u MIRAVELD_PASSWORD '" + std::string(MIRAVELD_BINARY) + "' unpack -o out a.dat",
                   work.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileText(work.Path() / "out" / "wall.txt"), "the packed wall");
    auto files = FilesBelow(work.Path());
    EXPECT_EQ(files.size(), 3u);  // in/wall.txt, a.dat, out/wall.txt: nothing beside them
    EXPECT_NE(files["a.dat"], "an older archive");
}

}  // namespace

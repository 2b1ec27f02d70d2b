// `check` and the data a script names: every name that does not load is a
// "WARNING: NAME: REASON" line and fails the check, which lists them; a show
// that loads everything it names passes without a word. The player warns the
// same way and plays on.
#include "scene/scene_writer.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The path ends in a slash so that an example name can be appended directly.
const std::string kExamples = std::string(MIRAVELD_SOURCE_DIR) + "/examples/";

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A show whose `.init` runs `lines` after opening the window.
void WriteShow(const TempDir& show, const std::string& lines)
{
    show.Write("script.txt", ".init\nCreateWin(\"data\")\n" + lines + ".code\n0;100;Clear()\n.end\n");
}

TEST(CheckData, EveryNameThatDoesNotLoadIsWarnedAboutAndFailsTheCheck)
{
    std::vector<std::uint8_t> scene = WriteSceneFile(SceneFile{});
    struct Case {
        const char* what;
        std::string lines;  // of .init
        std::string warnings;
        const char* names;  // as check lists them
    };
    // Each case gives the lines that load something badly, the warnings expected on standard error
    // in order, and the summary check prints; the first case names the same missing file twice,
    // yet it warns once and counts one file.
    const Case cases[] = {
        {"a missing texture", "t = TextureLoad(\"nothere.tga\")\nu = TextureLoad(\"nothere.tga\")\n",
         "WARNING: nothere.tga: no such file in the show folder\n", "1 file named by the script could not be read: "
                                                                   "nothere.tga"},
        {"a text file as a picture", "t = TextureLoad(\"text.tga\")\n",
         "WARNING: text.tga: file shorter than its header\n", "1 file named by the script could not be read: text.tga"},
        {"a text file as a JPEG", "t = TextureLoad(\"text.jpg\")\n",
         "WARNING: text.jpg: Not a JPEG file: starts with 0x74 0x68\n",
         "1 file named by the script could not be read: text.jpg"},
        {"a picture of no known kind", "t = TextureLoad(\"wall.png\")\n",
         "WARNING: wall.png: no reader for this kind of picture (only .tga and .jpg)\n",
         "1 file named by the script could not be read: wall.png"},
        {"a text file as a scene", "s = SceneLoad(\"text.3ds\")\n",
         "WARNING: text.3ds: not a 3DS scene file (it does not start with a 0x4D4D chunk)\n",
         "1 file named by the script could not be read: text.3ds"},
        {"a scene cut short", "s = SceneLoad(\"cut.3ds\")\n",
         "WARNING: cut.3ds: cut short: the file holds 10 of the " + std::to_string(scene.size()) +
             " bytes its first chunk claims\n",
         "1 file named by the script could not be read: cut.3ds"},
        {"a missing scene, its lightmap and list files",
         "s = SceneLoad(\"city.3ds\")\nSceneLoadLightMap(s, \"city.lmp\", \"lm\")\nv = VisibleLoad(s, \"city.lst\")\n",
         "WARNING: city.3ds: no such file in the show folder\n"
         "WARNING: city.lmp: no such file in the show folder\n"
         "WARNING: city.lst: no such file in the show folder\n",
         "3 files named by the script could not be read: city.3ds, city.lmp, city.lst"},
        {"a lightmap file cut short", "s = SceneLoad(\"empty.3ds\")\nSceneLoadLightMap(s, \"cut.lmp\", \"lm\")\n",
         "WARNING: cut.lmp: cut short: the record at byte 0 is cut off\n",
         "1 file named by the script could not be read: cut.lmp"},
        {"a missing music file", "Music(\"tune.ogg\")\n", "WARNING: tune.ogg: no such file in the show folder\n",
         "1 file named by the script could not be read: tune.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir show;
        // Every case gets the same fixture files, whichever of them its script names: short text
        // files under picture and scene names, an empty scene, a three-byte lightmap and a scene
        // cut short.
        show.Write("text.tga", "hello");
        show.Write("text.jpg", "this is no picture");
        show.Write("empty.3ds", scene);
        show.Write("cut.lmp", "lmp");
        show.Write("text.3ds", "this is not a scene");
        // The cut scene keeps only the first 10 bytes of the full empty scene, and the expected
        // message compares that against scene.size().
        show.Write("cut.3ds", std::vector<std::uint8_t>(scene.begin(), scene.begin() + 10));
        WriteShow(show, c.lines);
        TempDir work;
        // Check runs from a separate work folder, so the log file lands there and not in the show
        // folder.
        RunResult r = RunMiraveld("check --log log.txt " + Quoted(show.Path()), work.Path().string());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.warnings + "miraveld check: " + c.names + "\n");
        // The timeline is still printed despite the failures; the Clear entry's line number is 4
        // plus the added .init lines, for example 5 for a single TextureLoad.
        EXPECT_EQ(r.out, "calls 1 parts 1\npart 0 0 100: Clear:" + std::to_string(4 + std::count(c.lines.begin(),
                                                                                               c.lines.end(), '\n')) +
                             "[32767]\n");
        // The log keeps its own texts: no warning line in it.
        EXPECT_EQ(ReadFileText(work.Path() / "log.txt").find("WARNING:"), std::string::npos);
    }
}

TEST(CheckData, AShowThatLoadsWhatItNamesPassesAndThePlayerWarnsAndPlays)
{
    // The pictures example loads a TGA, a JPEG and a 32-bit TGA; clear names nothing.
    for (const char* example : {"pictures", "clear"}) {
        // Both real examples must pass with no warning at all, which is the case where every load
        // succeeds.
        RunResult r = RunMiraveld("check " + Quoted(kExamples + example));
        EXPECT_EQ(r.exitCode, 0) << example << r.err;
        EXPECT_EQ(r.err, "") << example;
    }

    TempDir show;
    WriteShow(show, "t = TextureLoad(\"nothere.tga\")\n");
    TempDir work;
    // Headless play over frames 0 to 1 writes PNGs into a frames folder under the work folder; the
    // missing texture is warned about once, and frame 1 is still written.
    RunResult r = RunMiraveld("--headless --frames 0-1 --png-dir frames " + Quoted(show.Path()), work.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "WARNING: nothere.tga: no such file in the show folder\n");
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "frames" / "frame-00001.png"));
}

}  // namespace

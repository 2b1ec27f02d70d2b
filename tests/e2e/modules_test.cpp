// The modules (recording, dialogs, music, font) as the real binary uses
// them: each command loads only the libraries of the features it uses, and
// a binary without its modules still plays, failing only where a feature
// needs a missing one.
#include "scene/scene_writer.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(MIRAVELD_SOURCE_DIR) + "/examples/";

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// Each module and the large libraries it brings.
const char* const kModuleLibraries[] = {
    "libmiraveld_record.so",  "libavcodec.so", "libavformat.so",
    "libmiraveld_dialogs.so", "libgtk-3.so",
    "libmiraveld_audio.so",   "libSDL2_mixer-2.0.so",
    "libmiraveld_font.so",    "libfreetype.so", "libfontconfig.so",
};

// The file names of the shared objects loaded during a run, from the
// dynamic linker's own report on standard error (LD_DEBUG=files): it lists
// every object it maps, those of dlopen too, so the program needs no option
// of its own to tell, and a library counts even if nothing calls it.
std::set<std::string> LoadedLibraries(const std::string& err)
{
    std::set<std::string> loaded;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find("file=");
        if (at == std::string::npos || line.find("generating link map") == std::string::npos) continue;
        std::string path = line.substr(at + 5, line.find(' ', at) - at - 5);
        loaded.insert(fs::path(path).filename().string());
    }
    return loaded;
}

bool Loads(const std::set<std::string>& loaded, const std::string& prefix)
{
    return std::any_of(loaded.begin(), loaded.end(), [&](const std::string& name) { return name.starts_with(prefix); });
}

TEST(Modules, EachCommandLoadsOnlyTheLibrariesOfWhatItUses)
{
    TempDir work;
    SceneFile scene;
    SceneFileObject camera;
    camera.name = "Camera01";
    camera.camera = SceneFileCamera{};
    scene.objects.push_back(camera);
    work.Write("scene.3ds", WriteSceneFile(scene));
    struct Case {
        std::string args;
        std::set<std::string> loads;  // the libraries of kModuleLibraries loaded; the others stay out
    };
    const std::set<std::string> font = {"libmiraveld_font.so", "libfreetype.so", "libfontconfig.so"};
    auto fontAnd = [&](std::set<std::string> more) {
        more.insert(font.begin(), font.end());
        return more;
    };
    // In order: unpack lists what pack wrote.
    for (const Case& c : {
             Case{"--help", {}},
             Case{"check " + Quote(kExamples + "clear"), {}},
             Case{"pack -o small.dat " + Quote(kExamples + "pictures"), {}},
             Case{"unpack --list small.dat", {}},
             Case{"scene scene.3ds", {}},
             Case{"--headless --frames 0-0 --png-dir png " + Quote(kExamples + "clear"), font},
             // What a feature needs is loaded when it is used.
             Case{"--headless --frames 0-0 --png-dir png " + Quote(kExamples + "music"),
                  fontAnd({"libmiraveld_audio.so", "libSDL2_mixer-2.0.so"})},
             Case{"--headless --record out.avi --record-seconds 1 " + Quote(kExamples + "clear"),
                  fontAnd({"libmiraveld_record.so", "libavcodec.so", "libavformat.so"})},
         }) {
        SCOPED_TRACE(c.args);
        RunResult r = RunCommand("LD_DEBUG=files '" + std::string(MIRAVELD_BINARY) + "' " + c.args, work.Path());
        ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() - std::min<std::size_t>(r.err.size(), 2000));
        std::set<std::string> loaded = LoadedLibraries(r.err);
        ASSERT_TRUE(Loads(loaded, "libSDL2-2.0.so")) << "no report from the dynamic linker";
        for (const char* library : kModuleLibraries) EXPECT_EQ(Loads(loaded, library), c.loads.count(library) > 0) << library;
    }
}

TEST(Modules, WithoutThemAShowPlaysAndOnlyAFeatureThatNeedsOneFails)
{
    TempDir work;
    fs::copy_file(MIRAVELD_BINARY, work.Path() / "miraveld");
    std::string alone = Quote(work.Path() / "miraveld") + " ";
    struct Case {
        std::string command;
        int exitCode;
        std::vector<std::string> says;
        int frames;  // PNG frames written
    };
    for (const Case& c : {
             // The show plays, silent and without the font's glyphs.
             Case{alone + "--headless --frames 0-2 --png-dir png " + Quote(kExamples + "music"),
                  0,
                  {"miraveld: music needs the module libmiraveld_audio.so beside the program: " +
                       (work.Path() / "libmiraveld_audio.so").string(),
                   "the show plays silently",
                   "miraveld: the font needs the module libmiraveld_font.so beside the program: "},
                  3},
             // A recording ends after its first frame, as after any failed set-up.
             Case{alone + "--headless --record out.avi " + Quote(kExamples + "clear"),
                  1,
                  {"miraveld: recording needs the module libmiraveld_record.so beside the program: " +
                   (work.Path() / "libmiraveld_record.so").string()},
                  0},
             Case{"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + alone + Quote(kExamples + "clear"),
                  1,
                  {"miraveld: cannot show the start-up dialog: it needs the module libmiraveld_dialogs.so beside the "
                   "program: "},
                  0},
         }) {
        SCOPED_TRACE(c.command);
        fs::remove_all(work.Path() / "png");
        RunResult r = RunCommand(c.command, work.Path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        for (const std::string& text : c.says) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
        EXPECT_EQ(r.err.find("recorded "), std::string::npos) << r.err;
        int frames = fs::exists(work.Path() / "png")
                         ? static_cast<int>(std::distance(fs::directory_iterator(work.Path() / "png"), {}))
                         : 0;
        EXPECT_EQ(frames, c.frames);
    }
}

}  // namespace

// `miraveld bake` run as an author runs it: the files it writes and their
// names, the same bytes whatever the thread count, its help, and failures
// that say why and leave the old outputs as they were.
#include "bake/bake_scenes.h"

#include "common/byte_reader.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace bake_test;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Paths are relative to the folder and include subfolders themselves, for example "sub" and
// "hall.lm"; a set makes comparisons independent of directory order.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// A floor with a box standing on it under two lights.
SceneFile Room()
{
    SceneFile file;
    file.ambientBytes = std::array<std::uint8_t, 3>{20, 20, 30};
    file.materials.push_back(SceneFileMaterial{"mat", {}, "white.tga"});
    file.objects = {MeshObject("floor", Floor(-3, -3, 3, 3, 0, 6)),
                    MeshObject("box", Box({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1})),
                    Lamp("warm", {-1, -1, 3}, {0.9f, 0.7f, 0.5f}), Lamp("cool", {2, 1, 2}, {0.3f, 0.4f, 0.8f})};
    return file;
}

// The image names of the records of a lightmap file, in order.
std::vector<std::string> RecordImageNames(const std::string& bytes)
{
    std::vector<std::string> names;
    // Each record, as read here, is 4 + 4 + 12 skipped bytes and a flag byte; a zero flag gives an
    // empty name, otherwise a length byte n, n + 1 name bytes and 24 more bytes follow.
    ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    while (!in.AtEnd() && !in.failed) {
        in.Skip(4 + 4 + 12);
        if (in.Read<std::uint8_t>() == 0) {
            names.emplace_back();
            continue;
        }
        // The stored length is one less than the name: a length byte of 5 takes six bytes, for
        // example "hall_0".
        const auto name = in.Take(in.Read<std::uint8_t>() + std::size_t{1});
        names.emplace_back(name.begin(), name.end());
        in.Skip(24);
    }
    // A record cut off partway sets failed, which ends the loop and fails the test here.
    EXPECT_FALSE(in.failed);
    return names;
}

TEST(BakeCommand, WritesTheLightmapFileAndItsAtlasesBesideItTheSameForAnyThreadCount)
{
    TempDir work;
    work.Write("room.3ds", WriteSceneFile(Room()));
    std::vector<std::string> outputs;
    // The same scene is baked into separate folders with one thread and with three, so the two
    // outputs can be compared byte for byte afterwards.
    for (const char* threads : {"1", "3"}) {
        const std::string folder = std::string("out") + threads;
        const RunResult r = RunMiraveld("bake room.3ds -o " + folder + "/hall.lm --atlas-size 128 --samples 4 "
                                        "--light-radius 0.2 --falloff inverse-square --falloff-distance 3 --threads " +
                                            threads,
                                        work.Path().string());
        // The output folder does not exist yet: it is not created.
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("cannot create " + folder + "/hall_0.tga"), std::string::npos) << r.err;
        // The folder is made only after the failed first run, so the second run with identical
        // arguments must succeed.
        fs::create_directory(work.Path() / folder);
        const RunResult again = RunMiraveld("bake room.3ds -o " + folder + "/hall.lm --atlas-size 128 --samples 4 "
                                            "--light-radius 0.2 --falloff inverse-square --falloff-distance 3 "
                                            "--threads " + threads,
                                            work.Path().string());
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.err, "");  // standard error is no terminal here: no progress line
        EXPECT_TRUE(again.out.starts_with("84 faces, ")) << again.out;
        // The summary says "1 thread" in the singular and "3 threads" otherwise, followed by the
        // output path.
        const std::string on = std::string(threads) == "1" ? " on 1 thread: " : std::string(" on ") + threads + " threads: ";
        EXPECT_NE(again.out.find(on + folder + "/hall.lm\n"),
                  std::string::npos)
            << again.out;

        const std::set<std::string> files = FilesIn(work.Path() / folder);
        ASSERT_GE(files.size(), 3u);
        std::string all;
        // Each file's name, a newline and its bytes are joined in the set's sorted order, so one
        // string comparison covers both the file names and their contents.
        for (const std::string& name : files) all += name + "\n" + ReadBytes(work.Path() / folder / name);
        outputs.push_back(all);

        const std::vector<std::string> names = RecordImageNames(ReadBytes(work.Path() / folder / "hall.lm"));
        ASSERT_EQ(names.size(), 84u);
        std::set<std::string> atlases(names.begin(), names.end());
        // The folder must hold exactly hall.lm plus one .tga for each distinct image name the
        // records use; names run from hall_0 in the first record to the highest atlas number in
        // the last.
        std::set<std::string> expected{"hall.lm"};
        for (const std::string& name : atlases) expected.insert(name + ".tga");
        EXPECT_EQ(files, expected);
        EXPECT_EQ(names.front(), "hall_0");
        EXPECT_EQ(names.back(), "hall_" + std::to_string(atlases.size() - 1));
    }
    // The first lines, which hold the first file's name, are compared before the whole strings,
    // which gives a readable failure when only the file sets differ.
    EXPECT_EQ(outputs[0].substr(0, outputs[0].find('\n')), outputs[1].substr(0, outputs[1].find('\n')));
    EXPECT_TRUE(outputs[0] == outputs[1]) << "the bytes differ between 1 and 3 threads";
}

TEST(BakeCommand, FailuresSayWhyAndLeaveTheOldOutputsAlone)
{
    const std::vector<std::uint8_t> room = WriteSceneFile(Room());
    SceneFile lightOnly;
    lightOnly.objects = {Lamp("lamp", {0, 0, 1}, {1, 1, 1})};
    // Removing the texture coordinates and groups from every mesh object leaves the lamps
    // untouched and makes each mesh one that the renderer does not draw.
    SceneFile unmapped = Room();
    for (SceneFileObject& object : unmapped.objects) {
        if (!object.mesh) continue;
        object.mesh->texCoords.reset();
        object.mesh->groups.clear();
    }
    // As the cases expect, exit code 1 goes with failures to read or write files and 2 with
    // rejected options; message only has to appear somewhere in standard error.
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> scene;  // absent: no file
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {"a missing scene", std::nullopt, "", 1, "cannot read scene.3ds: No such file or directory"},
        {"a file cut short", std::vector<std::uint8_t>(room.begin(), room.begin() + room.size() / 2), "", 1,
         "scene.3ds is damaged: cut short"},
        {"not a 3DS file", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}, "", 1,
         "scene.3ds is not a 3DS scene file (it does not start with a 0x4D4D chunk)"},
        {"no mesh objects", WriteSceneFile(lightOnly), "", 1, "scene.3ds has no mesh objects"},
        {"meshes the light-map renderer does not draw", WriteSceneFile(unmapped), "", 1,
         "has no mapping coordinates; the light-map renderer does not draw it"},
        {"an atlas size that is no power of two", room, "--atlas-size 100", 2,
         "the atlas size must be a power of two from 64 to 4096"},
        {"an unknown falloff", room, "--falloff cubic", 2, "--falloff takes none, linear or inverse-square"},
        {"a gutter too narrow", room, "--gutter 1", 2, "the gutter must be 2 to 64 texels"},
        {"a density that is no number", room, "--density lots", 2, "--density takes a number, not lots"},
        {"no threads", room, "--threads 0", 2, "the threads must be 1 to 256"},
        {"an unknown option", room, "--bogus 1", 2, "unknown option --bogus"},
        {"an output name too long for the records", room, "-o " + std::string(130, 'n') + ".lm", 1,
         "is longer than the 127 bytes a lightmap file holds"},
        {"an output that is a folder", room, "-o sub", 1, "the output sub is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        if (c.scene) work.Write("scene.3ds", *c.scene);
        // Old outputs under the default name and a folder named sub are set up before each run;
        // afterwards the file list and both old files must be unchanged, so a failing bake may
        // write nothing at all.
        work.Write("baked.lm", std::string("old records"));
        work.Write("baked_0.tga", std::string("old atlas"));
        fs::create_directory(work.Path() / "sub");
        const std::set<std::string> before = FilesIn(work.Path());
        // Cases that bring their own -o get no default output, so "-o sub" aims at the folder and
        // the long name is not overridden.
        const std::string output = c.args.find("-o ") == std::string::npos ? " -o baked.lm" : "";
        const RunResult r = RunMiraveld("bake scene.3ds" + output + " " + c.args, work.Path().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(FilesIn(work.Path()), before);
        EXPECT_EQ(ReadBytes(work.Path() / "baked.lm"), "old records");
        EXPECT_EQ(ReadBytes(work.Path() / "baked_0.tga"), "old atlas");
    }
}

TEST(BakeCommand, HelpListsEveryOptionWithItsDefault)
{
    const RunResult r = RunMiraveld("bake --help");
    EXPECT_EQ(r.exitCode, 0);
    // Each option's spelling and each default text must appear somewhere in the help; the checks
    // do not tie a default to its option.
    for (const char* option : {"-o, --output FILE", "--density D", "--min-side N", "--max-side N", "--gutter N",
                               "--atlas-size N", "--falloff KIND", "--falloff-distance D", "--no-shadows",
                               "--samples N", "--light-radius R", "--threads N", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    for (const char* value : {"(default 16)", "(default 2)", "(default 128)", "(default 512)", "(default none)",
                              "(default 10)", "(default 1", "(default 0)", "(default: the cores"})
        EXPECT_NE(r.out.find(value), std::string::npos) << value;
    // The top-level help must show the bake usage line as well.
    EXPECT_NE(RunMiraveld("--help").out.find("miraveld bake SCENE.3ds -o FILE.lm"), std::string::npos);
}

}  // namespace

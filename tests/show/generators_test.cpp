// The show's content generators, run as the build runs them: every picture
// is written and reads back through the engine's texture readers at its
// size, pictures laid over the frame keep black edges, the clouds repeat
// sideways, the music decodes through the recorder's decoder to 80 seconds
// of stereo with every section heard, and every run writes the same bytes.
#include "media/music_decoder.h"
#include "media/textures.h"
#include "player/run.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

struct ExpectedPicture {
    const char* name;
    int width, height;
};

const ExpectedPicture kPictures[] = {
    {"marble.jpg", 256, 256},         {"stone.tga", 256, 256},           {"column.tga", 256, 256},
    {"bronze.tga", 256, 256},         {"wood.tga", 256, 256},            {"tiles.jpg", 256, 256},
    {"emblem.tga", 256, 256},         {"glass.tga", 256, 256},           {"hell.jpg", 256, 256},
    {"spark.tga", 64, 64},            {"title.jpg", 512, 256},           {"credits.tga", 512, 256},
    {"clouds_near.tga", 256, 256},    {"clouds_far.tga", 256, 256},      {"caption_hall.tga", 512, 64},
    {"caption_shadows.tga", 512, 64}, {"caption_fire.tga", 512, 64},     {"caption_descent.tga", 512, 64},
    {"caption_rays.tga", 512, 64},
};

RunResult Generate(const char* binary, const fs::path& folder)
{
    return RunCommand(std::string("'") + binary + "' '" + folder.string() + "'");
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Pictures read through a texture table of the fixture's from the current
// folder.
class ShowTextures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRun();
        RunResult run = Generate(MIRAVELD_SHOW_TEXTURES, show.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }

    const TextureEntry& Load(const std::string& name)
    {
        const TextureEntry* entry = TextureAt(textures, AcquireTexture(textures, name));
        EXPECT_NE(entry, nullptr) << name;
        return *entry;
    }

    TempDir show{true};
    TextureTable textures;
};

// The brightest channel of the pixel at (x, y), y = 0 at the bottom row.
int Brightest(const TextureEntry& entry, int x, int y)
{
    std::size_t at = (static_cast<std::size_t>(y) * entry.width + x) * 3;
    return std::max({entry.pixels[at], entry.pixels[at + 1], entry.pixels[at + 2]});
}

TEST_F(ShowTextures, EveryPictureReadsBackAtItsSize)
{
    std::set<std::string> expected;
    for (const ExpectedPicture& p : kPictures) {
        SCOPED_TRACE(p.name);
        expected.insert(p.name);
        const TextureEntry& entry = Load(p.name);
        EXPECT_EQ(entry.width, p.width);
        EXPECT_EQ(entry.height, p.height);
        EXPECT_EQ(entry.pixels.size(), static_cast<std::size_t>(p.width) * p.height * 3);
    }
    // Nothing else: no temporary file left behind.
    EXPECT_EQ(NamesIn(show.Path()), expected);
}

TEST_F(ShowTextures, PicturesAddedOverTheFrameHaveBlackEdgesAndSomethingInside)
{
    // Added pictures must add nothing at their edges (a letter or glow cut
    // off by the edge would show as a line); JPEG ringing leaves a few levels.
    struct Case {
        const char* name;
        int edgeAtMost;
    };
    for (Case c : {Case{"caption_hall.tga", 0}, Case{"caption_shadows.tga", 0}, Case{"caption_fire.tga", 0},
                   Case{"caption_descent.tga", 0}, Case{"caption_rays.tga", 0}, Case{"credits.tga", 0},
                   Case{"title.jpg", 8}, Case{"spark.tga", 0}}) {
        SCOPED_TRACE(c.name);
        const TextureEntry& entry = Load(c.name);
        ASSERT_FALSE(entry.pixels.empty());
        int edge = 0, inside = 0;
        for (int y = 0; y < entry.height; ++y)
            for (int x = 0; x < entry.width; ++x) {
                bool onEdge = x == 0 || y == 0 || x == entry.width - 1 || y == entry.height - 1;
                (onEdge ? edge : inside) = std::max(onEdge ? edge : inside, Brightest(entry, x, y));
            }
        EXPECT_LE(edge, c.edgeAtMost);
        EXPECT_GE(inside, 200);
    }
    // The emblem sits on plain dark stone that reaches every edge.
    const TextureEntry& emblem = Load("emblem.tga");
    ASSERT_FALSE(emblem.pixels.empty());
    for (int i = 0; i < 256; ++i)
        for (auto [x, y] : {std::pair{i, 0}, std::pair{i, 255}, std::pair{0, i}, std::pair{255, i}})
            ASSERT_LT(Brightest(emblem, x, y), 90) << x << "," << y;
}

TEST_F(ShowTextures, CloudsRepeatFromTheRightEdgeToTheLeft)
{
    // Scrolled sideways, the right column meets the left one: across that
    // seam the picture changes no more than between neighbours elsewhere.
    for (const char* name : {"clouds_near.tga", "clouds_far.tga"}) {
        SCOPED_TRACE(name);
        const TextureEntry& entry = Load(name);
        ASSERT_EQ(entry.width, 256);
        auto columnStep = [&](int a, int b) {
            double sum = 0;
            for (int y = 0; y < entry.height; ++y) sum += std::abs(Brightest(entry, a, y) - Brightest(entry, b, y));
            return sum / entry.height;
        };
        double inner = 0;
        for (int x = 0; x + 1 < entry.width; ++x) inner = std::max(inner, columnStep(x, x + 1));
        EXPECT_LE(columnStep(entry.width - 1, 0), inner);
        EXPECT_GT(inner, 0.0);
    }
}

// Decodes the whole music as the recorder does; `frames` is how many frames
// it held, to within one piece of 10 ms.
std::vector<std::int16_t> DecodeAll(const fs::path& path, std::size_t& frames)
{
    MusicDecoder decoder;
    std::string error;
    EXPECT_TRUE(OpenMusicDecoder(path.string(), 0.0, decoder, error)) << error;
    std::vector<std::int16_t> all, piece(441 * 2);
    frames = 0;
    while (!(decoder.ended && decoder.pendingStart == decoder.pending.size()) && all.size() < 100u * 44100 * 2) {
        ReadMusicFrames(decoder, piece);
        all.insert(all.end(), piece.begin(), piece.end());
    }
    frames = all.size() / 2;
    return all;
}

double Rms(const std::vector<std::int16_t>& samples, double from, double to)
{
    std::size_t first = static_cast<std::size_t>(from * 44100) * 2;
    std::size_t last = std::min(samples.size(), static_cast<std::size_t>(to * 44100) * 2);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

TEST(ShowMusic, EightySecondsWithEverySectionHeard)
{
    TempDir out;
    RunResult run = Generate(MIRAVELD_SHOW_MUSIC, out.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NamesIn(out.Path()), std::set<std::string>{"show_music.ogg"});

    std::size_t frames = 0;
    std::vector<std::int16_t> music = DecodeAll(out.Path() / "show_music.ogg", frames);
    EXPECT_NEAR(static_cast<double>(frames) / 44100, 80.0, 0.1);

    // Every section of the show is heard: louder than -40 dB of full scale.
    const double sections[][2] = {{0, 8}, {8, 24}, {24, 36}, {36, 48}, {48, 58}, {58, 68}, {68, 76}, {76, 80}};
    for (auto [from, to] : sections) EXPECT_GT(Rms(music, from, to), 32768 * 0.01) << from << "-" << to << " s";
    // The beat comes in at 8 s and the crash hits at 58 s, not before.
    for (double at : {8.0, 58.0}) EXPECT_GT(Rms(music, at, at + 0.25), 1.5 * Rms(music, at - 0.25, at)) << at << " s";
    // It rings out to silence, and nothing clips on the way.
    EXPECT_LT(Rms(music, 79.9, 80.0), 32768 * 0.001);
    auto [low, high] = std::minmax_element(music.begin(), music.end());
    EXPECT_GT(*low, -32768);
    EXPECT_LT(*high, 32767);
}

TEST(ShowMusic, TheFileIsStereoVorbisAt44100Hz)
{
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
    TempDir out;
    ASSERT_EQ(Generate(MIRAVELD_SHOW_MUSIC, out.Path()).exitCode, 0);
    RunResult probe = RunCommand("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=duration "
                                 "-of default=noprint_wrappers=1 '" + (out.Path() / "show_music.ogg").string() + "'");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out, "codec_name=vorbis\nsample_rate=44100\nchannels=2\nduration=80.000000\n");
}

TEST(ShowGenerators, EveryRunWritesTheSameBytes)
{
    TempDir first, second;
    for (const char* binary : {MIRAVELD_SHOW_TEXTURES, MIRAVELD_SHOW_SCENES, MIRAVELD_SHOW_MUSIC})
        for (const TempDir* out : {&first, &second}) ASSERT_EQ(Generate(binary, out->Path()).exitCode, 0) << binary;
    std::set<std::string> names = NamesIn(first.Path());
    // The pictures, three scenes with their three list files, the music.
    EXPECT_EQ(names.size(), std::size(kPictures) + 6 + 1);
    EXPECT_EQ(NamesIn(second.Path()), names);
    for (const std::string& name : names) {
        std::string a = ReadFileText(first.Path() / name), b = ReadFileText(second.Path() / name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between runs";
    }
}

TEST(ShowGenerators, FailuresSayWhyAndLeaveFilesAlone)
{
    TempDir dir;
    dir.Write("taken", "not a folder");
    fs::create_directories(dir.Path() / "out" / "show_music.ogg");
    fs::create_directories(dir.Path() / "out" / "marble.jpg");
    fs::create_directories(dir.Path() / "out" / "hall.3ds");
    struct Case {
        const char* binary;
        std::string args;
        int exitCode;
        std::string error;  // what standard error begins with
    };
    const std::string taken = (dir.Path() / "taken").string();
    const std::string out = (dir.Path() / "out").string();
    const Case cases[] = {
        {MIRAVELD_SHOW_TEXTURES, "", 2, "usage: make_show_textures OUT_DIR\n"},
        {MIRAVELD_SHOW_MUSIC, "a b", 2, "usage: make_show_music OUT_DIR\n"},
        {MIRAVELD_SHOW_SCENES, "", 2, "usage: make_show_scenes OUT_DIR\n"},
        {MIRAVELD_SHOW_TEXTURES, "'" + taken + "'", 1, "make_show_textures: cannot create the folder " + taken + ": "},
        {MIRAVELD_SHOW_MUSIC, "'" + taken + "/sub'", 1, "make_show_music: cannot create the folder " + taken + "/sub: "},
        {MIRAVELD_SHOW_SCENES, "'" + taken + "/sub'", 1, "make_show_scenes: cannot create the folder " + taken + "/sub: "},
        {MIRAVELD_SHOW_TEXTURES, "'" + out + "'", 1,
         "make_show_textures: cannot create " + out + "/marble.jpg: it is a folder\n"},
        {MIRAVELD_SHOW_MUSIC, "'" + out + "'", 1,
         "make_show_music: cannot create " + out + "/show_music.ogg: it is a folder\n"},
        {MIRAVELD_SHOW_SCENES, "'" + out + "'", 1, "make_show_scenes: cannot create " + out + "/hall.3ds: it is a folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.binary) + " " + c.args);
        RunResult run = RunCommand(std::string("'") + c.binary + "' " + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(c.error)) << run.err;
    }
    EXPECT_EQ(ReadFileText(dir.Path() / "taken"), "not a folder");
    EXPECT_EQ(NamesIn(dir.Path() / "out"), (std::set<std::string>{"hall.3ds", "marble.jpg", "show_music.ogg"}));
}

}  // namespace

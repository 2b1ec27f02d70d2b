// The bundled show as `make run` builds and plays it: the script is clean,
// its segments draw distinct, non-blank pictures, and the headless path of
// `make run` records the whole show with its music.
#include "support/png_frame.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kShow = MIRAVELD_SHOW_DIR;
const std::string kPassword = std::string(MIRAVELD_SOURCE_DIR) + "/show/password.txt";
constexpr int kShowSeconds = 80;

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

TEST(BundledShow, ChecksWithoutWarnings)
{
    const RunResult run = RunMiraveld("check --werror --password-file " + Quote(kPassword) + " " + Quote(kShow));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The last part ends with the show.
    EXPECT_NE(run.out.find(" 8000:"), std::string::npos) << run.out;
}

// Share of pixels brighter than black, and the mean difference of two frames.
double LitShare(const PngFrame& frame)
{
    std::size_t lit = 0;
    for (std::size_t i = 0; i < frame.rgb.size(); i += 3)
        lit += frame.rgb[i] + frame.rgb[i + 1] + frame.rgb[i + 2] > 30;
    return double(lit) / double(frame.rgb.size() / 3);
}

double MeanDifference(const PngFrame& a, const PngFrame& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

TEST(BundledShow, SegmentsDrawDistinctPictures)
{
    // One frame in each segment (25 frames a second), each run starting at
    // its frame's time.
    const std::map<int, std::string> frames = {
        {150, "opening"}, {475, "hall"}, {800, "shadows"}, {1050, "fire"},
        {1300, "descent"}, {1550, "rays"}, {1850, "end"},
    };
    TempDir dir;
    std::map<int, PngFrame> pictures;
    for (const auto& [number, segment] : frames) {
        const std::string n = std::to_string(number);
        const RunResult run = RunMiraveld("--headless --start-at " + std::to_string(number / 25.0) + " --frames " + n +
                                          "-" + n + " --png-dir " + Quote(dir.Path().string()) + " --password-file " +
                                          Quote(kPassword) + " " + Quote(kShow));
        ASSERT_EQ(run.exitCode, 0) << segment << ": " << run.err;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", number);
        ASSERT_TRUE(ReadPngFrame(dir.Path() / name, pictures[number])) << segment;
        EXPECT_GT(LitShare(pictures[number]), 0.1) << segment << " is blank";
    }
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_GT(MeanDifference(a->second, b->second), 8.0)
                << frames.at(a->first) << " and " << frames.at(b->first) << " look alike";
}

TEST(BundledShow, RecordsTheWholeShowWithItsMusicWithoutADisplay)
{
    TempDir dir;
    const std::string video = (dir.Path() / "show.avi").string();
    const RunResult run = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY MIRAVELD_SHOW_VIDEO=" + Quote(video) + " " +
                                     Quote(std::string(MIRAVELD_SOURCE_DIR) + "/scripts/run-show") + " " +
                                     Quote(MIRAVELD_BINARY) + " " + Quote(kShow));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(video), std::string::npos) << run.out;

    const RunResult probe = RunCommand("ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets,duration "
                                       "-of csv=p=0 " + Quote(video));
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::istringstream lines(probe.out);
    std::string line;
    bool video_ok = false, audio_ok = false;
    while (std::getline(lines, line)) {
        if (line.rfind("video,", 0) == 0) video_ok = line.find(std::to_string(kShowSeconds * 25)) != std::string::npos;
        if (line.rfind("audio,", 0) == 0) audio_ok = true;
    }
    EXPECT_TRUE(video_ok) << probe.out;
    EXPECT_TRUE(audio_ok) << probe.out;
}

}  // namespace

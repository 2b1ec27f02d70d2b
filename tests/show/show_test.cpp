// The bundled show as `make run` builds and plays it: the script is clean,
// its segments draw distinct, non-blank pictures, and the headless path of
// `make run` records the whole show with its music, whose every frame is then
// scanned for broken transitions.
#include "support/frame_compare.h"
#include "support/png_frame.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// One frame in each segment (25 frames a second).
const std::map<int, std::string> kSegmentFrames = {
    {150, "opening"}, {475, "hall"}, {800, "shadows"}, {1050, "fire"},
    {1300, "descent"}, {1550, "rays"}, {1850, "end"},
};

// Frame `number` of the show, drawn headless by a run that starts at its
// time, with `options` added.
void DrawShowFrame(int number, const std::string& options, PngFrame& frame)
{
    TempDir dir;
    const std::string n = std::to_string(number);
    const RunResult run = RunMiraveld("--headless " + options + " --start-at " + std::to_string(number / 25.0) +
                                      " --frames " + n + "-" + n + " --png-dir " + Quote(dir.Path().string()) +
                                      " --password-file " + Quote(kPassword) + " " + Quote(kShow));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    ASSERT_TRUE(ReadPngFrame(dir.Path() / name, frame));
}

TEST(BundledShow, SegmentsDrawDistinctPictures)
{
    std::map<int, PngFrame> pictures;
    for (const auto& [number, segment] : kSegmentFrames) {
        SCOPED_TRACE(segment);
        ASSERT_NO_FATAL_FAILURE(DrawShowFrame(number, "", pictures[number]));
        EXPECT_GT(LitShare(pictures[number]), 0.1) << segment << " is blank";
    }
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_GT(MeanDifference(a->second.rgb, b->second.rgb), 8.0)
                << kSegmentFrames.at(a->first) << " and " << kSegmentFrames.at(b->first) << " look alike";
}

// Each segment drawn on OpenGL ES through the GL layer is the frame desktop
// GL draws, within the layer's tolerance.
TEST(BundledShow, SegmentsDrawTheSameOnOpenGLES)
{
    for (const auto& [number, segment] : kSegmentFrames) {
        SCOPED_TRACE(segment);
        PngFrame desktop, es;
        ASSERT_NO_FATAL_FAILURE(DrawShowFrame(number, "--gl desktop", desktop));
        ASSERT_NO_FATAL_FAILURE(DrawShowFrame(number, "--gl es", es));
        const FrameDifference d = CompareFrames(desktop.width, desktop.height, desktop.rgb, es.rgb);
        EXPECT_TRUE(FramesMatch(d, desktop.width, desktop.height)) << Describe(d);
        std::printf("[ %s, frame %d ] %s\n", segment.c_str(), number, Describe(d).c_str());
    }
}

// The scans of the whole recording are left to the plain build: under the
// sanitizers they would only take minutes to find the same frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kScanRecording = false;
#else
constexpr bool kScanRecording = true;
#endif

constexpr int kFramesPerSecond = 25;
constexpr int kWidth = 640, kHeight = 480;
// The show draws inside the letterbox band, three quarters of the height.
constexpr int kBandTop = kHeight / 8, kBandBottom = kHeight - kHeight / 8;
// Where each segment after the opening begins, in seconds.
constexpr int kSegmentStarts[] = {8, 24, 36, 48, 58, 68};
// How many of a segment's first frames are compared.
constexpr int kFirstFrames = 6;

// Mean brightness of the band (0-255), and its detail: the mean step in
// brightness to the right and lower neighbours, over the mean brightness.
struct BandLook {
    double brightness = 0;
    double detail = 0;
};

BandLook LookOfBand(const std::uint8_t* rgb)
{
    auto level = [rgb](int x, int y) {
        const std::uint8_t* p = rgb + (std::size_t(y) * kWidth + x) * 3;
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    double sum = 0, steps = 0;
    for (int y = kBandTop; y < kBandBottom - 1; ++y)
        for (int x = 0; x < kWidth - 1; ++x) {
            const double here = level(x, y);
            sum += here;
            steps += std::abs(level(x + 1, y) - here) + std::abs(level(x, y + 1) - here);
        }
    const double count = double(kBandBottom - 1 - kBandTop) * (kWidth - 1);
    BandLook look{sum / count, 0};
    if (sum > 0) look.detail = steps / sum;
    return look;
}

// Reads every frame of `video` in turn; `each` gets its number and RGB pixels.
bool DecodeFrames(const std::string& video, const std::function<void(int, const std::vector<std::uint8_t>&)>& each)
{
    const std::string command = "ffmpeg -v error -i " + Quote(video) + " -f rawvideo -pix_fmt rgb24 -";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
    int frame = 0;
    while (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) each(frame++, rgb);
    return pclose(pipe) == 0 && frame > 0;
}

// Scans the recording of the whole show for the two ways a transition goes
// wrong: a frame that is a flat, untextured colour though not black (a
// plane drawn with texturing left off), and a segment whose first frames
// differ from the same frames drawn by a run that starts a second before
// the segment (a blur that mixes in a picture from further back).
void ScanTransitions(const std::string& video)
{
    std::map<int, std::vector<std::uint8_t>> firstFrames;
    for (int start : kSegmentStarts)
        for (int i = 0; i < kFirstFrames; ++i) firstFrames[start * kFramesPerSecond + i];
    std::vector<int> flat;
    ASSERT_TRUE(DecodeFrames(video, [&](int frame, const std::vector<std::uint8_t>& rgb) {
        // A textured picture has a detail of 0.03 and more even when it is
        // dark; a plain plane stays under 0.01 at every brightness.
        const BandLook look = LookOfBand(rgb.data());
        if (look.brightness > 4 && look.detail < 0.015) flat.push_back(frame);
        if (auto kept = firstFrames.find(frame); kept != firstFrames.end()) kept->second = rgb;
    })) << "cannot decode " << video;
    std::string flatTimes;
    for (int frame : flat) flatTimes += " " + std::to_string(frame);
    EXPECT_TRUE(flat.empty()) << "flat, untextured pictures in frames" << flatTimes;

    TempDir dir;
    for (int start : kSegmentStarts) {
        const int first = start * kFramesPerSecond, last = first + kFirstFrames - 1;
        const RunResult run = RunMiraveld("--headless --start-at " + std::to_string(start - 1) + " --frames " +
                                          std::to_string(first) + "-" + std::to_string(last) +
                                          " --record-seconds " + std::to_string(kShowSeconds) + " --png-dir " +
                                          Quote(dir.Path().string()) + " --password-file " + Quote(kPassword) + " " +
                                          Quote(kShow));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (int frame = first; frame <= last; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.png", frame);
            PngFrame alone;
            ASSERT_TRUE(ReadPngFrame(dir.Path() / name, alone)) << name;
            ASSERT_EQ(alone.rgb.size(), firstFrames[frame].size()) << name;
            // The recording is MJPEG: the same picture differs by a level or two.
            EXPECT_LT(MeanDifference(firstFrames[frame], alone.rgb), 3.0)
                << "frame " << frame << ", the first of the segment at " << start
                << " s, carries a picture from before it";
        }
    }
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
    if (kScanRecording) ScanTransitions(video);
}

}  // namespace

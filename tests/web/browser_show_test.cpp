// Published shows played in Chromium draw the frames the native player
// draws on OpenGL ES, and say on the page what went wrong as the native
// player says it on standard error.
#include "support/browser_page.h"

#include "player/frame_image.h"

#include "support/example_shows.h"
#include "support/frame_compare.h"
#include "support/png_frame.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBundledShow = MIRAVELD_SHOW_DIR;
const std::string kPassword = std::string(MIRAVELD_SOURCE_DIR) + "/show/password.txt";

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

std::string FrameName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    return name;
}

// With MIRAVELD_BROWSER_FRAMES=DIR the browser's frames are kept there as
// DIR/SHOW/frame-NNNNN.png, to look at beside the native player's.
void KeepBrowserFrame(const std::string& show, int number, const PageFrame& frame)
{
    const char* keep = std::getenv("MIRAVELD_BROWSER_FRAMES");
    if (!keep) return;
    const fs::path dir = fs::path(keep) / fs::path(show).filename();
    fs::create_directories(dir);
    std::string error;
    EXPECT_TRUE(WritePngRGB((dir / FrameName(number)).string(), frame.width, frame.height, frame.rgb, error)) << error;
}

// The browser's frames against the native player's on OpenGL ES: at least
// 99 % of pixels within 3 levels per channel, and beyond 32 only scattered
// pixels (at most 0.1 % of the frame) once an edge may lie one pixel over.
// SwiftShader and llvmpipe give the pixels an edge half covers to either
// side differently, and each leaves different single pixels uncovered where
// triangles meet (those show the colour behind); where the edges of many
// added layers fall on one line (the volumetric light's slabs) the
// differences add up along it.
void ExpectNativeFrames(const std::string& show, const std::string& frames, const std::string& start,
                        const std::string& options, const PageRun& page)
{
    TempDir dir;
    const RunResult native =
        RunMiraveld("--headless --gl es --frames " + frames + " --png-dir " + Quote(dir.Path().string()) +
                    (start.empty() ? "" : " --start-at " + start) + " " + options + " " + Quote(show));
    // The page says what the native player says, ends as it ends, and draws
    // the frames it draws (a show may end before the last frame asked for).
    EXPECT_EQ(page.messages, native.err);
    if (native.exitCode == 0)
        EXPECT_EQ(page.title, "done");
    else
        EXPECT_TRUE(page.title.starts_with("failed: ")) << page.title;
    int first = 0, last = 0;
    ASSERT_EQ(std::sscanf(frames.c_str(), "%d-%d", &first, &last), 2);
    FrameDifference worst;
    int worstFrame = -1;
    for (int number = first; number <= last; ++number) {
        PngFrame expected;
        if (!fs::exists(dir.Path() / FrameName(number))) {
            EXPECT_EQ(page.frames.count(number), 0u) << "the page drew frame " << number << ", the native player not";
            continue;
        }
        ASSERT_TRUE(ReadPngFrame(dir.Path() / FrameName(number), expected)) << FrameName(number);
        const auto drawn = page.frames.find(number);
        ASSERT_NE(drawn, page.frames.end()) << "the page sent no frame " << number;
        ASSERT_EQ(drawn->second.width, expected.width);
        ASSERT_EQ(drawn->second.height, expected.height);
        const FrameDifference d = CompareFrames(expected.width, expected.height, expected.rgb, drawn->second.rgb, 3);
        KeepBrowserFrame(show, number, drawn->second);
        EXPECT_TRUE(d.within >= 0.99 && d.farShifted * 1000 <= expected.width * expected.height)
            << "frame " << number << ": " << Describe(d);
        if (worstFrame < 0 || d.farShifted > worst.farShifted ||
            (d.farShifted == worst.farShifted && d.beyond > worst.beyond)) {
            worst = d;
            worstFrame = number;
        }
    }
    std::printf("[ %s frames %s ] worst frame %d: %s\n", fs::path(show).filename().c_str(), frames.c_str(),
                worstFrame, Describe(worst).c_str());
}

class ExampleInBrowser : public testing::TestWithParam<std::string> {};

// The first four seconds of each example.
TEST_P(ExampleInBrowser, DrawsTheNativeFrames)
{
    const std::string show = std::string(MIRAVELD_SOURCE_DIR) + "/examples/" + GetParam();
    TempDir dir;
    const fs::path site = dir.Path() / "site";
    const RunResult published = Publish(show, site);
    ASSERT_EQ(published.exitCode, 0) << published.err;
    const PageRun page = OpenPage(site, "frames=0-99&post=1");
    ASSERT_TRUE(page.ended) << "the page did not end; Chromium said:\n" << page.browserLog;
    ExpectNativeFrames(show, "0-99", "", "", page);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleInBrowser, testing::ValuesIn(ExampleShows()), ExampleTestName);

// One frame in each segment of the bundled show (25 frames a second), drawn
// by a capture that starts a second before it.
TEST(BundledShowInBrowser, SegmentsDrawTheNativeFrames)
{
    TempDir dir;
    const fs::path site = dir.Path() / "site";
    const RunResult published = Publish(kBundledShow, site, "--password-file " + Quote(kPassword));
    ASSERT_EQ(published.exitCode, 0) << published.err;
    for (int number : {150, 475, 800, 1050, 1300, 1550, 1850}) {
        const std::string frames = std::to_string(number) + "-" + std::to_string(number);
        const std::string start = std::to_string(number / 25 - 1);
        const PageRun page = OpenPage(site, "frames=" + frames + "&start=" + start + "&post=1");
        ASSERT_TRUE(page.ended) << "the page did not end; Chromium said:\n" << page.browserLog;
        ExpectNativeFrames(kBundledShow, frames, start, "--password-file " + Quote(kPassword), page);
    }
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream(file) << text;
}

// The lines of the native player's standard error that tell what failed.
std::vector<std::string> FailureLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("WARNING: ") || line.starts_with("script.txt:")) lines.push_back(line);
    return lines;
}

// A published show broken as a user breaks one: the page shows the native
// player's words for it, in its capture mode and its viewer alike.
TEST(BrowserPage, ShowsLoadFailuresAsTheNativePlayerSaysThem)
{
    struct Case {
        const char* name;
        void (*breakIt)(const fs::path& showFiles, const fs::path& site);
        bool fails;  // the run ends with an error, not only warnings
    };
    const Case cases[] = {
        {"a wrong password",
         [](const fs::path&, const fs::path& site) {
             std::string json = ReadText(site / "site.json");
             const std::size_t at = json.find("\"password\"");
             ASSERT_NE(at, std::string::npos);
             const std::size_t value = json.find("0x", at);
             json.replace(value, 10, "0x00000001");
             WriteText(site / "site.json", json);
         },
         false},
        {"a missing archive",
         [](const fs::path& showFiles, const fs::path&) { fs::remove(showFiles / "miraveld.dat"); }, false},
        {"a broken script",
         [](const fs::path& showFiles, const fs::path&) {
             WriteText(showFiles / "script.txt", ".init\nDialog()\nCreateWin(\"broken\"\n.code\n.end\n");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path site = dir.Path() / "site";
        const RunResult published = Publish(kBundledShow, site, "--password-file " + Quote(kPassword));
        ASSERT_EQ(published.exitCode, 0) << published.err;
        // The native player plays the same broken files: a copy of the site's.
        c.breakIt(site / "show", site);
        std::string password = kPassword;
        if (std::string(c.name) == "a wrong password") {
            password = (dir.Path() / "wrong-password").string();
            WriteText(password, "0x00000001");
        }
        TempDir frames;
        const RunResult native = RunMiraveld("--headless --gl es --frames 0-0 --png-dir " +
                                             Quote(frames.Path().string()) + " --password-file " + Quote(password) +
                                             " " + Quote((site / "show").string()));
        const std::vector<std::string> expected = FailureLines(native.err);
        ASSERT_FALSE(expected.empty()) << native.err;
        const PageRun page = OpenPage(site, "frames=0-0&post=1");
        ASSERT_TRUE(page.ended) << "the page did not end; Chromium said:\n" << page.browserLog;
        for (const std::string& line : expected) EXPECT_NE(page.messages.find(line), std::string::npos) << line;
        if (c.fails)
            EXPECT_TRUE(page.title.starts_with("failed: ")) << page.title;
        else
            EXPECT_EQ(page.title, "done");
    }
}

// The music of a viewer's run (autoplay allowed, as after a click on
// Start) against the show clock: at the start, after a seek and after a
// pause and resume, within one buffer of the audio output; and a seek goes
// where the native player's goes (5 s on, within the show).
TEST(BrowserMusic, KeepsInStepWithTheShowClock)
{
    TempDir dir;
    const fs::path site = dir.Path() / "site";
    const RunResult published = Publish(kBundledShow, site, "--password-file " + Quote(kPassword));
    ASSERT_EQ(published.exitCode, 0) << published.err;
    const PageRun page =
        OpenPage(site, "probe=music&autostart=1&post=1", 120, {"--autoplay-policy=no-user-gesture-required"});
    ASSERT_TRUE(page.ended) << "the page did not end; Chromium said:\n" << page.browserLog;
    EXPECT_EQ(page.messages, "");
    const auto samples = nlohmann::json::parse(page.posts.count("music") ? page.posts.at("music") : "", nullptr, false);
    ASSERT_TRUE(samples.is_array() && samples.size() == 4) << page.posts.count("music");
    for (const auto& sample : samples) {
        const std::string label = sample.at("label");
        if (label == "seek") {
            // The clock ran on meanwhile, from the moment the key was pressed.
            const double from = sample.at("from"), to = sample.at("to"), elapsed = sample.at("elapsed");
            const double last = sample.at("last");
            EXPECT_NEAR(to - elapsed, std::min(from + 5.0, last), 0.01);
            continue;
        }
        ASSERT_TRUE(sample.at("music").is_number()) << label << ": no music playing";
        const double music = sample.at("music"), clock = sample.at("clock"), buffer = sample.at("buffer");
        std::printf("[ %s ] music %.4f s, show clock %.4f s, one buffer %.4f s\n", label.c_str(), music, clock, buffer);
        EXPECT_NEAR(music, clock, buffer) << label;
    }
}

}  // namespace

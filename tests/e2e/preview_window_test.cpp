// The preview in a real window on a private X server (Xvfb), driven with
// xdotool and read back from the server: Space pauses the picture, H shows
// the HUD's text, R takes an edited script (and keeps the show on a broken
// one), and --watch reloads when a file of the show changes.
#include "gl/gl.h"
#include "media/tga_writer.h"
#include "player/font.h"
#include "player/frame_image.h"
#include "player/hud.h"
#include "player/run.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A 16 x 16 picture of one colour, as a TGA file.
std::vector<std::uint8_t> Plain(std::array<std::uint8_t, 3> colour)
{
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), colour.begin(), colour.end());
    return TgaFileBytes(16, 16, rgb);
}

// A show of one picture over the window: at full brightness, or
// brightening from black over the first `rampHundredths`.
std::string PictureScript(const std::string& picture, int rampHundredths = 0)
{
    std::string script = ".init\nCreateWin(\"preview\")\npicture = TextureLoad(\"" + picture +
                         "\")\nTexturesUpload()\nlevel = float(" + (rampHundredths ? "0.0" : "1.0") +
                         ")\n.code\n0;6000;Clear() [0]\n";
    if (rampHundredths)
        script += "0;" + std::to_string(rampHundredths) + ";OsciFloat(level, 0.0, 1.0, BEGIN, END) [1]\n";
    return script + "0;6000;TexPlaneFade(picture, 1.0, 1.0, 0.5, level) [2]\n.end\n";
}

class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_XVFB(xvfb); }

    // Starts the preview of the show folder (no offscreen driver: a real
    // window) and waits for its window and its first frames.
    // `environment`: settings for the player ("NAME=value ...").
    void Start(const std::string& options = "", const std::string& environment = "")
    {
        player = std::make_unique<BackgroundCommand>("env -u SDL_VIDEODRIVER " + environment + " '" +
                                                     std::string(MIRAVELD_BINARY) + "' --preview " + options +
                                                     " --log '" + log.string() + "' '" + show.Path().string() + "'");
        window = FindProcessWindow(player->Pid(), 20s);
        ASSERT_NE(window, 0u) << player->Err();
        ASSERT_TRUE(WaitFor([&] { return ReadFileText(log).find("Reseting timer") != std::string::npos; }, 20s))
            << player->Err();
    }

    void TearDown() override
    {
        if (!player) return;
        // Escape ends the preview, as it ends a show.
        EXPECT_TRUE(TypeKeys(window, "Escape"));
        EXPECT_EQ(player->WaitForExit(20s), 0) << player->Err();
    }

    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        for (auto until = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < until;) {
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return condition();
    }

    void PauseAndHud(const std::string& options);

    WindowPicture Shot()
    {
        WindowPicture picture;
        EXPECT_TRUE(ReadWindow(window, picture));
        EXPECT_EQ(picture.width, kWidth);
        EXPECT_EQ(picture.height, kHeight);
        return picture;
    }

    // The picture a pause holds. The pause takes effect at the player's next
    // frame, later on a loaded machine: the held picture is the first that
    // shots over 300 ms agree on.
    WindowPicture HeldPicture()
    {
        WindowPicture held = Shot();
        for (int i = 0, same = 0; i < 50 && same < 3; ++i) {
            std::this_thread::sleep_for(100ms);
            WindowPicture next = Shot();
            same = next.rgb == held.rgb ? same + 1 : 0;
            held = std::move(next);
        }
        return held;
    }

    // The colour in the middle of the window, where the picture is.
    std::array<int, 3> Middle()
    {
        WindowPicture picture = Shot();
        if (picture.rgb.empty()) return {-1, -1, -1};
        const std::uint8_t* p = picture.At(kWidth / 2, kHeight / 2);
        return {p[0], p[1], p[2]};
    }

    bool MiddleBecomes(std::array<int, 3> colour)
    {
        return WaitFor(
            [&] {
                std::array<int, 3> now = Middle();
                for (int c = 0; c < 3; ++c)
                    if (std::abs(now[c] - colour[c]) > 3) return false;
                return true;
            },
            15s);
    }

    XvfbServer xvfb;
    TempDir show;
    fs::path log = show.Path() / "log.txt";
    std::unique_ptr<BackgroundCommand> player;
    unsigned long window = 0;
};

// The HUD's first two lines for `facts` over black, as the engine draws
// them into a window of the preview's size.
std::vector<std::uint8_t> ExpectedHudTop(const HudFacts& facts)
{
    TestGLContext gl(kWidth, kHeight);
    if (!gl.Ok()) return {};
    ResetRun();
    BuildFont();
    std::vector<HudLine> lines = HudLines(facts, HudColumns(kWidth));
    lines.resize(2);
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    DrawHud(lines, kWidth, kHeight);
    std::vector<std::uint8_t> rgb;
    ReadFrameRGB(kWidth, kHeight, rgb);
    KillFont();
    return rgb;
}

// Space pauses, Home goes back to 0, H shows the HUD, drawn with the
// player's `options`.
void PreviewWindow::PauseAndHud(const std::string& options)
{
    show.Write("stripes.tga", Plain({240, 200, 120}));
    show.Write("script.txt", PictureScript("stripes.tga", 3000));
    Start(options);
    // Playing, the picture brightens from one second to the next.
    WindowPicture first = Shot();
    std::this_thread::sleep_for(1s);
    EXPECT_NE(Shot().rgb, first.rgb);

    // Paused, two pictures a second apart are the same.
    ASSERT_TRUE(TypeKeys(window, "space"));
    WindowPicture paused = HeldPicture();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Shot().rgb, paused.rgb);

    // Back to 0 and the HUD: its time and part lines over the black bar at
    // the top, as the font draws them.
    ASSERT_TRUE(TypeKeys(window, "Home h"));
    HudFacts facts;
    facts.paused = true;
    facts.part = 0;
    facts.partCount = 2;
    facts.partEnd = 3000;
    facts.calls = {"Clear", "OsciFloat", "TexPlaneFade"};
    std::vector<std::uint8_t> expected = ExpectedHudTop(facts);
    ASSERT_FALSE(expected.empty());
    const std::size_t topBar = static_cast<std::size_t>(kWidth) * 60 * 3;
    bool shown = WaitFor([&] {
        WindowPicture hud = Shot();
        return hud.rgb.size() >= topBar && std::equal(expected.begin(), expected.begin() + topBar, hud.rgb.begin());
    }, 10s);
    EXPECT_TRUE(shown);
    // And H hides it again.
    ASSERT_TRUE(TypeKeys(window, "h"));
    EXPECT_TRUE(WaitFor([&] {
        WindowPicture plain = Shot();
        return std::all_of(plain.rgb.begin(), plain.rgb.begin() + topBar, [](std::uint8_t v) { return v == 0; });
    }, 10s));
}

TEST_F(PreviewWindow, SpacePausesThePictureAndHShowsTheHud)
{
    PauseAndHud("");
}

// The same on OpenGL ES through the GL layer, HUD text to the pixel.
TEST_F(PreviewWindow, OnOpenGLESSpacePausesAndHShowsTheHud)
{
    PauseAndHud("--gl es");
}

TEST_F(PreviewWindow, PausedMotionBlurKeepsItsTrailForTwoSeconds)
{
    const fs::path example = fs::path(MIRAVELD_SOURCE_DIR) / "examples" / "motion-blur";
    for (const auto& entry : fs::directory_iterator(example)) fs::copy(entry.path(), show.Path() / entry.path().filename());
    Start("--start-at 0.3");
    // The ball and its trail: more than the ball's own pixels are lit, once
    // a few frames have been drawn (later on a loaded machine).
    auto litCount = [](const WindowPicture& picture) {
        return std::count_if(picture.rgb.begin(), picture.rgb.end(), [](std::uint8_t v) { return v > 30; });
    };
    for (int i = 0; i < 100 && litCount(Shot()) <= 3000; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(TypeKeys(window, "space"));
    WindowPicture paused = HeldPicture();
    EXPECT_GT(litCount(paused), 3000);
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(250ms);
        ASSERT_EQ(Shot().rgb, paused.rgb) << "after " << (i + 1) * 250 << " ms";
    }
}

TEST_F(PreviewWindow, WithoutAnAudioDeviceOneLineSaysTheShowPlaysSilently)
{
    show.Write("script.txt", ".init\nCreateWin(\"music\")\nMusic(\"tune.wav\")\n.code\n0;6000;Clear()\n.end\n");
    show.Write("tune.wav", std::string(44, '\0'));
    Start("", "SDL_AUDIODRIVER=no-such-driver");
    const std::string err = player->Err();
    const std::string start = "miraveld: no audio device to play the music on (SDL: ";
    const std::string end = "); the show plays silently\n";
    ASSERT_TRUE(err.starts_with(start)) << err;
    const std::size_t lineEnd = err.find('\n');
    EXPECT_EQ(err.substr(0, lineEnd + 1).ends_with(end), true) << err;
}

TEST_F(PreviewWindow, ReloadShowsTheEditedScriptAndKeepsTheShowOnABrokenOne)
{
    show.Write("red.tga", Plain({220, 30, 30}));
    show.Write("green.tga", Plain({30, 220, 30}));
    show.Write("script.txt", PictureScript("red.tga"));
    Start();
    EXPECT_TRUE(MiddleBecomes({220, 30, 30}));

    show.Write("script.txt", PictureScript("green.tga"));
    ASSERT_TRUE(TypeKeys(window, "r"));
    EXPECT_TRUE(MiddleBecomes({30, 220, 30}));
    EXPECT_NE(player->Err().find("miraveld: reloaded script.txt at "), std::string::npos) << player->Err();

    show.Write("script.txt", ".init\nCreateWin(\"preview\")\n.code\n0;6000;Clera()\n.end\n");
    ASSERT_TRUE(TypeKeys(window, "r"));
    ASSERT_TRUE(WaitFor([&] { return player->Err().find("reload: the show plays on as it was") != std::string::npos; },
                        10s))
        << player->Err();
    EXPECT_NE(player->Err().find("script.txt:4: Unknow procedure 'Clera'\n"), std::string::npos) << player->Err();
    // The green show plays on, with the error in the HUD, in the alert colour.
    EXPECT_TRUE(MiddleBecomes({30, 220, 30}));
    EXPECT_TRUE(WaitFor([&] {
        WindowPicture hud = Shot();
        for (int y = 60; y < 120; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = hud.At(x, y);
                if (p[0] > 240 && p[1] > 200 && p[1] < 230 && p[2] < 70) return true;
            }
        return false;
    }, 10s));
}

TEST_F(PreviewWindow, WatchReloadsWhenAFileOfTheShowChanges)
{
    show.Write("picture.tga", Plain({220, 30, 30}));
    show.Write("script.txt", PictureScript("picture.tga"));
    Start("--watch");
    EXPECT_TRUE(MiddleBecomes({220, 30, 30}));
    // A picture the show read, written anew.
    show.Write("picture.tga", Plain({30, 30, 220}));
    EXPECT_TRUE(MiddleBecomes({30, 30, 220}));
    // The script, saved the way editors save: a new file renamed over it.
    show.Write("black.tga", Plain({0, 0, 0}));
    show.Write("script.new", PictureScript("black.tga"));
    fs::rename(show.Path() / "script.new", show.Path() / "script.txt");
    EXPECT_TRUE(MiddleBecomes({0, 0, 0}));
    // One reload for each change.
    std::string err = player->Err();
    std::size_t reloads = 0;
    const std::string reloaded = "miraveld: reloaded";
    for (std::size_t at = err.find(reloaded); at != std::string::npos; at = err.find(reloaded, at + 1)) ++reloads;
    EXPECT_EQ(reloads, 2u) << err;
}

}  // namespace

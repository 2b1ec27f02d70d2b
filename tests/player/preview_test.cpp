// The preview controller without a window: the keys, pause, seek and
// frame-step arithmetic on the show clock (a clock the test sets, on the
// scripted platform), the music kept in step (on SDL's disk audio driver,
// which writes what would be played into a file, with the real clock), and
// reloads that keep the show time or, when the script is broken, the show.
#include "common/log.h"
#include "datalib/datalib.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "player/engine_procedures.h"
#include "player/font.h"
#include "player/frame_image.h"
#include "player/gl_window.h"
#include "player/hud.h"
#include "player/options.h"
#include "player/player.h"
#include "player/preview.h"
#include "player/run.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/timeline.h"
#include "support/log_capture.h"
#include "support/call_watch.h"
#include "support/music_wav.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

using SteadyClock = std::chrono::steady_clock;

// The running show clock reads `seconds` plus the time gone by since
// `since`, however long a busy machine kept the test waiting.
void ExpectRunningFrom(double seconds, SteadyClock::time_point since)
{
    float now = PreviewShowTime();
    double gone = std::chrono::duration<double>(SteadyClock::now() - since).count();
    EXPECT_GE(now, seconds - 0.002);
    EXPECT_LE(now, seconds + gone + 0.002);
}

TEST(PreviewOptions, StartAtPreviewAndWatchAndWhatTheyDoNotGoWith)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty: accepted
        double startAt;     // -1: none
        bool preview, watch;
    };
    const Case cases[] = {
        {{"--start-at", "12"}, "", 12.0, false, false},
        {{"--start-at", "0.5", "--frames", "13-20", "--png-dir", "f"}, "", 0.5, false, false},
        {{"--start-at", "12", "--frames", "300-300", "--png-dir", "f"}, "", 12.0, false, false},
        {{"--preview", "--watch", "--start-at", "30", "--windowed"}, "", 30.0, true, true},
        {{"--preview"}, "", -1, true, false},
        {{"--start-at", "12", "--frames", "299-300", "--png-dir", "f"},
         "--frames 299-300 starts before frame 300, where --start-at begins", 0, false, false},
        {{"--start-at", "-1"}, "--start-at takes a show time in seconds", 0, false, false},
        {{"--start-at", "12s"}, "--start-at takes a show time in seconds", 0, false, false},
        {{"--start-at", "nan"}, "--start-at takes a show time in seconds", 0, false, false},
        {{"--start-at"}, "option --start-at needs a value", 0, false, false},
        {{"--watch"}, "--watch goes with --preview", 0, false, false},
        {{"--preview", "--record", "x.avi"}, "--preview plays in real time", 0, false, false},
        {{"--preview", "--frames", "1-2", "--png-dir", "f"}, "--preview plays in real time", 0, false, false},
        {{"--preview", "--headless"}, "--preview needs a window", 0, false, false},
        {{"--preview", "--fullscreen"}, "--preview plays in a window", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        PlayOptions options;
        std::string error;
        bool ok = ParsePlayOptions(c.args, options, error);
        EXPECT_EQ(ok, *c.error == '\0') << error;
        if (!ok) {
            EXPECT_TRUE(error.starts_with(c.error)) << error;
            continue;
        }
        EXPECT_EQ(options.startAt.value_or(-1), c.startAt);
        EXPECT_EQ(options.preview, c.preview);
        EXPECT_EQ(options.watch, c.watch);
    }
}

TEST(PreviewKeys, EachKeyAndShift)
{
    struct Case {
        int key;
        bool shift;
        PreviewAction action;
        double seconds;
        int frames;
    };
    const Case cases[] = {
        {0x20, false, PreviewAction::TogglePause, 0, 0},  // Space
        {0x25, false, PreviewAction::Seek, -5, 0},        // Left
        {0x27, false, PreviewAction::Seek, 5, 0},         // Right
        {0x25, true, PreviewAction::StepFrames, 0, -1},
        {0x27, true, PreviewAction::StepFrames, 0, 1},
        {0x21, false, PreviewAction::Seek, -30, 0},  // Page Up
        {0x22, false, PreviewAction::Seek, 30, 0},   // Page Down
        {0x22, true, PreviewAction::Seek, 30, 0},
        {0x24, false, PreviewAction::SeekHome, 0, 0},  // Home
        {'R', false, PreviewAction::Reload, 0, 0},
        {'H', false, PreviewAction::ToggleHud, 0, 0},
        {'Q', false, PreviewAction::None, 0, 0},
        {0x1B, false, PreviewAction::None, 0, 0},  // Escape is the player's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        PreviewKey key = PreviewKeyFor(c.key, c.shift);
        EXPECT_EQ(key.action, c.action);
        EXPECT_EQ(key.seconds, c.seconds);
        EXPECT_EQ(key.frames, c.frames);
    }
}

TEST(PreviewArithmetic, SeeksStayInTheShowAndStepsLandOnCaptureFrames)
{
    const float last = CaptureFrameTime(249);  // a show of 10 s
    struct SeekCase {
        double now, delta, target;
    };
    for (SeekCase c : {SeekCase{3.0, 5.0, 8.0}, SeekCase{7.0, -5.0, 2.0}, SeekCase{3.0, -5.0, 0.0},
                       SeekCase{9.0, 30.0, static_cast<double>(last)}, SeekCase{0.0, 0.0, 0.0}}) {
        SCOPED_TRACE(c.now + c.delta);
        EXPECT_EQ(PreviewSeekTarget(c.now, c.delta, last), c.target);
    }
    EXPECT_EQ(PreviewSeekTarget(5.0, 5.0, 0.0f), 0.0);  // a show without parts

    // A step goes to the next capture frame as a recording reaches it (in
    // single-precision steps: frame 50 falls a hair before 2 s), from the
    // frame nearest the time, and not past the first or last frame.
    struct StepCase {
        float now;
        int frames;
        float target;
    };
    const StepCase steps[] = {
        {0.0f, 1, 0.04f},
        {CaptureFrameTime(49), 1, CaptureFrameTime(50)},
        {CaptureFrameTime(51), -1, CaptureFrameTime(50)},
        {2.0f, 1, CaptureFrameTime(51)},
        {2.013f, -1, CaptureFrameTime(49)},
        {0.0f, -1, 0.0f},
        {last, 1, last},
        {CaptureFrameTime(248), 3, last},
    };
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(PreviewStepTarget(c.now, c.frames, last), c.target);
    }
    // An hour in, the steps have drifted by 57 frames from N x 0.04 s: the
    // frame at a time is still the one a recording draws there.
    EXPECT_NE(std::lround(CaptureFrameTime(90000) * 25), 90000);
    EXPECT_EQ(CaptureFrameAt(CaptureFrameTime(90000)), 90000);
    EXPECT_EQ(PreviewStepTarget(CaptureFrameTime(90000), 1, CaptureFrameTime(100000)), CaptureFrameTime(90001));
    EXPECT_LT(CaptureFrameTime(50), 2.0f);
}

// A show folder with the engine's tables reset around each test, the log
// kept, and the music played on the disk driver into `played`.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRun();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", played.string().c_str(), 1);
        ASSERT_TRUE(Log().KeepIn(log.string()));
    }
    void TearDown() override
    {
        StopPreview();
        Log().Discard();
        ResetRun();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Builds the show of `script` as start-up does and starts the preview
    // playing at `start` seconds.
    void Start(const std::string& script, double start = 0.0)
    {
        show.Write("script.txt", script);
        ASSERT_EQ(BuildShow(), 1);
        MusicInit(*gRun.show->music, gPlatform->openAudio);
        gRun.clock.Start();
        MusicPlayAt(*gRun.show->music, start);
        gRun.clock.Reset(start);
        StartPreview();
    }

    // Lets the disk driver write at least `frames` more frames.
    void PlayFor(std::size_t frames)
    {
        std::error_code ec;
        std::size_t from = fs::exists(played) ? fs::file_size(played, ec) : 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until &&
               (!fs::exists(played) || fs::file_size(played, ec) < from + frames * 4))
            Sleep(20);
    }

    // The file frames of what was played from output frame `from` on, -1
    // for silence.
    std::vector<std::int64_t> PlayedFrames(std::size_t from = 0)
    {
        std::vector<std::int16_t> samples = Samples(ReadFileText(played));
        std::vector<std::int64_t> frames;
        for (std::size_t i = from * 2; i + 1 < samples.size(); i += 2)
            frames.push_back(WavFrameIndex(samples[i], samples[i + 1]).value_or(-1));
        return frames;
    }

    // The first frame heard after the music left its run of consecutive
    // frames, or -1.
    static std::int64_t FirstFrameAfterJump(const std::vector<std::int64_t>& frames)
    {
        std::int64_t previous = -1;
        bool jumped = false;
        for (std::int64_t frame : frames) {
            if (frame < 0) {
                jumped = jumped || previous >= 0;
                continue;
            }
            if (jumped || (previous >= 0 && frame != previous + 1)) return frame;
            previous = frame;
        }
        return -1;
    }

    TempDir show{true};
    fs::path played = show.Path() / "played.raw";
    fs::path log = show.Path() / "log.txt";
};

// The same on the scripted platform: the clock reads what the test sets.
class PreviewClockTest : public PreviewTest {
protected:
    // Virtual-key codes of the preview's keys.
    static constexpr int kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22, kHome = 0x24, kLeft = 0x25,
                         kRight = 0x27;

    // The running show clock reads `seconds` (to the clock's nanosecond).
    static void ExpectClockAt(double seconds) { EXPECT_NEAR(PreviewShowTime(), seconds, 1e-6); }

    static void Press(int key, bool shift = false, bool repeat = false)
    {
        PreviewHandleEvent({PlatformEventKind::KeyDown, key, shift, repeat});
    }

    ScriptedPlatform platform;
};

TEST_F(PreviewClockTest, PauseHoldsTheClockAndSeeksAndStepsMoveIt)
{
    Start(".init\nWind(300)\n.code\n0;2000;nothing()\n.end\n", 3.0);
    ExpectClockAt(3.0);
    platform.AdvanceClock(0.5);
    ExpectClockAt(3.5);
    EXPECT_EQ(PreviewLastTime(), CaptureFrameTime(499));

    PreviewSetPaused(true);
    const float paused = PreviewShowTime();
    platform.AdvanceClock(0.12);
    EXPECT_EQ(PreviewShowTime(), paused);
    // Paused, a seek and a step are exact.
    PreviewSeekTo(7.49);
    EXPECT_EQ(PreviewShowTime(), 7.49f);
    PreviewStepFrames(1);
    EXPECT_EQ(PreviewShowTime(), CaptureFrameTime(188));
    PreviewStepFrames(-2);
    EXPECT_EQ(PreviewShowTime(), CaptureFrameTime(186));
    PreviewSeekTo(-4.0);
    EXPECT_EQ(PreviewShowTime(), 0.0f);
    PreviewSeekTo(100.0);
    EXPECT_EQ(PreviewShowTime(), PreviewLastTime());

    // Resumed, the clock goes on from the paused time.
    PreviewSeekTo(4.0);
    PreviewSetPaused(false);
    ExpectClockAt(4.0);
    platform.AdvanceClock(0.16);
    ExpectClockAt(4.16);
    EXPECT_GE(PreviewShowTime(), 4.15f);
    // Playing, a seek moves the clock; a step pauses first.
    PreviewSeekTo(12.0);
    ExpectClockAt(12.0);
    PreviewStepFrames(1);
    EXPECT_TRUE(gRun.preview.paused);
    EXPECT_EQ(PreviewShowTime(), CaptureFrameTime(301));
}

TEST_F(PreviewClockTest, AShowThatNeverEndsIsSeekedWithinADay)
{
    Start(".code\n0;2000000000;nothing()\n.end\n");
    PreviewSetPaused(true);
    // The last frame is the one a capture counts out for the day.
    const float last = CaptureFrameTime(LatestFrame());
    EXPECT_EQ(PreviewLastTime(), last);
    PreviewSeekTo(1e9);
    EXPECT_EQ(PreviewShowTime(), last);
    PreviewStepFrames(1);
    EXPECT_EQ(PreviewShowTime(), last);
}

TEST_F(PreviewClockTest, KeysDriveTheClockAndTheHud)
{
    Start(".code\n0;6000;nothing()\n.end\n", 10.0);
    Press(kSpace);
    ASSERT_TRUE(gRun.preview.paused);
    const float paused = PreviewShowTime();
    Press(kSpace, false, true);  // a held key does not switch back
    EXPECT_TRUE(gRun.preview.paused);
    Press(kRight);
    EXPECT_FLOAT_EQ(PreviewShowTime(), paused + 5.0f);
    Press(kPageDown);
    EXPECT_FLOAT_EQ(PreviewShowTime(), paused + 35.0f);
    Press(kPageUp);
    Press(kLeft);
    EXPECT_FLOAT_EQ(PreviewShowTime(), paused);
    Press(kHome);
    EXPECT_EQ(PreviewShowTime(), 0.0f);
    Press(kRight, true);
    Press(kRight, true, true);
    EXPECT_EQ(PreviewShowTime(), CaptureFrameTime(2));
    Press(kLeft, true);
    EXPECT_EQ(PreviewShowTime(), CaptureFrameTime(1));
    Press('H');
    EXPECT_TRUE(gRun.preview.hudShown);
    Press('H', false, true);
    EXPECT_TRUE(gRun.preview.hudShown);
    Press('H');
    EXPECT_FALSE(gRun.preview.hudShown);
    Press(kSpace);
    EXPECT_FALSE(gRun.preview.paused);
}

TEST_F(PreviewTest, MusicFollowsSeeksAndPauses)
{
    show.Write("tune.wav", IndexedWav(40 * 44100));
    Start(".init\nMusic(\"tune.wav\", 100)\n.code\n0;4000;nothing()\n.end\n");
    PlayFor(8192);
    // The samples written after a seek to 30 s are the file's at 30 s.
    PreviewSeekTo(30.0);
    PlayFor(8192);
    std::vector<std::int64_t> frames = PlayedFrames();
    ASSERT_GE(frames.size(), 16384u);
    EXPECT_EQ(*std::find_if(frames.begin(), frames.end(), [](std::int64_t f) { return f >= 0; }), 0);
    EXPECT_EQ(FirstFrameAfterJump(frames), 30 * 44100);

    // Paused, nothing is heard; resumed, the music goes on from the paused time.
    PreviewSeekTo(10.0);
    PlayFor(4096);
    PreviewSetPaused(true);
    const float paused = PreviewShowTime();
    PlayFor(8192);  // what was mixed before the pause has been written
    const std::size_t mark = PlayedFrames().size();
    PlayFor(4096);
    PreviewSetPaused(false);
    PlayFor(8192);
    frames = PlayedFrames(mark);
    auto resumed = std::find_if(frames.begin(), frames.end(), [](std::int64_t f) { return f >= 0; });
    ASSERT_NE(resumed, frames.end());
    EXPECT_EQ(*resumed, std::llround(static_cast<double>(paused) * 44100));
    EXPECT_GE(std::distance(frames.begin(), resumed), 4096);
}

TEST_F(PreviewTest, MusicBeforeItsBeginningWaitsForTheShow)
{
    show.Write("tune.wav", IndexedWav(4 * 44100));
    // The music begins at 1 s of show time (Wind's position 0 at 1 s).
    Start(".init\nMusic(\"tune.wav\", 100)\nWind(100, 0)\n.code\n0;4000;nothing()\n.end\n", 0.0);
    EXPECT_DOUBLE_EQ(MusicPositionAt(*gRun.show->music, 0.25), -0.75);
    float time = 0.0f;
    while ((time = PreviewShowTime()) < 1.0f) {
        MusicFollow(*gRun.show->music, time);
        // Silent so far: the driver writes nothing but zeros.
        Sleep(5);
    }
    MusicFollow(*gRun.show->music, time);
    PlayFor(8192);
    std::vector<std::int64_t> frames = PlayedFrames();
    auto first = std::find_if(frames.begin(), frames.end(), [](std::int64_t f) { return f >= 0; });
    ASSERT_NE(first, frames.end());
    // It starts from where the music is when the show gets there: its
    // beginning, give or take the wait between two frames.
    EXPECT_LT(*first, 44100 / 5);
    EXPECT_GT(std::distance(frames.begin(), first), 44100 / 2);
}

TEST_F(PreviewTest, ReloadKeepsTheTimeAndTakesTheNewScript)
{
    Start(".init\nspeed = int(1)\nWind(250)\n.code\n0;2000;nothing()\n.end\n", 2.5);
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        PreviewSetPaused(paused);
        SteadyClock::time_point seeked = SteadyClock::now();
        PreviewSeekTo(4.0);
        show.Write("script.txt", ".init\nlevel = int(0)\n.code\n0;1000;OsciLine(level, 0, 1000, BEGIN, END)\n"
                                 "500;3000;nothing() [2]\n.end\n");
        ASSERT_TRUE(PreviewReload());
        EXPECT_EQ(gRun.preview.paused, paused);
        if (paused)
            EXPECT_EQ(PreviewShowTime(), 4.0f);
        else
            ExpectRunningFrom(4.0, seeked);
        // The new show: its calls, its variables, its timeline; the old
        // one's are gone, and its Wind with them.
        ASSERT_EQ(gRun.show->script.calls.size(), 2u);
        EXPECT_STREQ(gRun.show->script.calls[0]->name, "OsciLine");
        EXPECT_LT(FindVariable(gRun.show->script, "speed"), 0);
        ASSERT_GE(FindVariable(gRun.show->script, "level"), 0);
        EXPECT_EQ(gRun.show->music->startSeconds, 0.0);
        EXPECT_EQ(gRun.show->timeline.parts.size(), 3u);
        EXPECT_EQ(PreviewLastTime(), CaptureFrameTime(749));
        RunTimeline(*gRun.show, PreviewShowTime() * 100.0f);
        EXPECT_NEAR(*static_cast<std::int32_t*>(gRun.show->script.variables[0]->storage), 400, 10);
        EXPECT_TRUE(gRun.preview.reloadError.empty());
    }
}

TEST_F(PreviewTest, ABrokenScriptKeepsTheOldShowRunning)
{
    Start(".init\nlevel = int(0)\nWind(250)\n.code\n0;1000;OsciLine(level, 0, 1000, BEGIN, END)\n.end\n", 2.5);
    PreviewSetPaused(true);
    PreviewSeekTo(2.5);
    ProcCall* call = gRun.show->script.calls[0].get();
    Part* part = gRun.show->timeline.parts[0].get();
    void* level = gRun.show->script.variables[0]->storage;

    // Its `.init` would move the start and name music; its last line is wrong.
    show.Write("script.txt", ".init\nWind(5000)\nMusic(\"tune.wav\")\nlevel = int(7)\n.code\n0;100;Nothing()\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PreviewReload());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script.txt:6: Unknow procedure 'Nothing'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("miraveld: reload: the show plays on as it was\n"), std::string::npos) << err;
    EXPECT_EQ(gRun.preview.reloadError, "script.txt:6: Unknow procedure 'Nothing'");
    EXPECT_TRUE(gRun.preview.hudShown);
    EXPECT_EQ(PreviewShowTime(), 2.5f);

    // The old show, untouched, still runs.
    EXPECT_EQ(gRun.show->music->startSeconds, 2.5);
    EXPECT_FALSE(gRun.show->music->enabled);
    ASSERT_EQ(gRun.show->script.calls.size(), 1u);
    EXPECT_EQ(gRun.show->script.calls[0].get(), call);
    EXPECT_EQ(gRun.show->timeline.parts[0].get(), part);
    ASSERT_EQ(gRun.show->script.variables.size(), 1u);
    EXPECT_EQ(gRun.show->script.variables[0]->storage, level);
    EXPECT_EQ(RunTimeline(*gRun.show, 600.0), 1);
    EXPECT_EQ(*static_cast<std::int32_t*>(level), 600);

    // Fixed, it reloads and the error goes.
    show.Write("script.txt", ".init\nlevel = int(7)\n.code\n0;100;nothing()\n.end\n");
    EXPECT_TRUE(PreviewReload());
    EXPECT_TRUE(gRun.preview.reloadError.empty());
}

TEST_F(PreviewTest, AScriptThatFailsOnlyWhenItRunsLeavesAnEmptyShowUntilFixed)
{
    Start(".code\n0;1000;nothing()\n.end\n", 2.0);
    PreviewSetPaused(true);
    PreviewSeekTo(2.0);
    // 65 calls at once compile, but do not fit a part of the timeline.
    std::string script = ".code\n";
    for (int i = 0; i < 65; ++i) script += "0;100;nothing()\n";
    show.Write("script.txt", script);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PreviewReload());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("miraveld: reload: the show is empty until the script is fixed and reloaded\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(gRun.preview.reloadError, kTimelineOverflow);
    EXPECT_TRUE(gRun.show->timeline.parts.empty());
    EXPECT_EQ(PreviewLastTime(), 0.0f);

    show.Write("script.txt", ".code\n0;1000;nothing()\n.end\n");
    EXPECT_TRUE(PreviewReload());
    EXPECT_EQ(gRun.show->timeline.parts.size(), 1u);
    EXPECT_EQ(PreviewShowTime(), 2.0f);
}

TEST_F(PreviewClockTest, TheEndOfTheShowPausesOnItsLastFrame)
{
    Start(".init\nlevel = int(0)\n.code\n0;100;OsciLine(level, 0, 100, BEGIN, END)\n.end\n", 0.9);
    platform.AdvanceClock(0.2);
    float time = 0.0f;
    PreviewFrame(time);
    EXPECT_TRUE(gRun.preview.paused);
    EXPECT_EQ(time, CaptureFrameTime(24));
    // What a recording's last frame of the show writes.
    EXPECT_NEAR(*static_cast<std::int32_t*>(gRun.show->script.variables[0]->storage), 96, 1);
}

// The preview drawing into the show's window on a real GL context (SDL's
// offscreen driver, whose one buffer keeps whatever was drawn last).
class PreviewDrawing : public PreviewTest {
protected:
    void TearDown() override
    {
        KillFont();
        ReleaseGLWindow();
        PreviewTest::TearDown();
    }

    // Starts as PreviewTest::Start does, with the window the script opens
    // and the font the player builds.
    void StartShown(const std::string& script, double start = 0.0)
    {
        Start(script, start);
        ASSERT_TRUE(gPlatform->hasContext()) << "the script's CreateWin made no GL context";
        BuildFont();
        ASSERT_NE(gRun.font.base, 0u);
    }

    // The window's picture, top row first.
    static std::vector<std::uint8_t> Picture()
    {
        std::vector<std::uint8_t> rgb;
        ReadFrameRGB(gDisplay.displayWidth, gDisplay.displayHeight, rgb);
        return rgb;
    }

    // Rows [top, bottom) of a picture.
    static std::vector<std::uint8_t> Rows(const std::vector<std::uint8_t>& rgb, int top, int bottom)
    {
        const std::size_t row = static_cast<std::size_t>(gDisplay.displayWidth) * 3;
        return {rgb.begin() + static_cast<std::ptrdiff_t>(row * top),
                rgb.begin() + static_cast<std::ptrdiff_t>(row * bottom)};
    }

    static void Press(int key, bool shift = false)
    {
        PreviewHandleEvent({PlatformEventKind::KeyDown, key, shift});
    }

    // Virtual-key codes of the preview's keys.
    static constexpr int kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22, kHome = 0x24, kLeft = 0x25,
                         kRight = 0x27;
};

TEST_F(PreviewDrawing, TheHudsTextNeverPilesUpOverAShowThatDoesNotClear)
{
    // Nothing of this show ever draws: only the HUD touches the window.
    StartShown(".init\nCreateWin(\"hud\")\nlevel = int(0)\n.code\n0;1000;OsciLine(level, 0, 1000, BEGIN, END)\n"
               "1000;2000;nothing()\n.end\n");
    gRun.preview.hudShown = true;
    PreviewSetPaused(true);
    // The time and part lines (the frame rate line below them may change).
    const int textRows = 60;
    auto bandAt = [&](double seconds) {
        PreviewSeekTo(seconds);
        float time = 0.0f;
        PreviewFrame(time);
        return Rows(Picture(), 0, textRows);
    };
    std::vector<std::uint8_t> first = bandAt(1.0);
    std::vector<std::uint8_t> other = bandAt(15.0);
    EXPECT_NE(first, other);
    // The same text over whatever the earlier frames left: the same pixels.
    EXPECT_EQ(bandAt(1.0), first);
    EXPECT_EQ(bandAt(15.0), other);

    // Resumed, no "paused" is left over from the paused frames.
    PreviewSeekTo(1.0);
    PreviewSetPaused(false);
    float time = 0.0f;
    PreviewFrame(time);
    HudFacts facts;
    facts.showTime = time;
    facts.partCount = 2;
    facts.part = 0;
    facts.partEnd = 1000;
    facts.calls = {"OsciLine"};
    std::vector<HudLine> expected = HudLines(facts, HudColumns(gDisplay.displayWidth));
    std::vector<std::uint8_t> playing = Rows(Picture(), 0, textRows);
    ClearTopRows(gDisplay.displayHeight, gDisplay.displayWidth, gDisplay.displayHeight);
    DrawHud(expected, gDisplay.displayWidth, gDisplay.displayHeight);
    EXPECT_EQ(playing, Rows(Picture(), 0, textRows));

    // Hidden, the band is gone from the next frame on.
    gRun.preview.hudShown = false;
    PreviewFrame(time);
    std::vector<std::uint8_t> hidden = Rows(Picture(), 0, HudBandHeight(expected.size()));
    EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST_F(PreviewDrawing, APausedShowWithAHistoryHoldsItsPictureForTwoSeconds)
{
    // The motion blur's trail would fade, and the particles would be born
    // again at their emitter, if the paused show ran its calls again.
    struct Case {
        const char* example;
        double start;  // seconds: while the ball moves, once the fountain is up
    };
    bool first = true;
    for (Case c : {Case{"motion-blur", 0.4}, Case{"particles", 2.0}}) {
        SCOPED_TRACE(c.example);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        const fs::path example = fs::path(MIRAVELD_SOURCE_DIR) / "examples" / c.example;
        for (const auto& entry : fs::directory_iterator(example))
            if (entry.path().filename() != "script.txt") fs::copy(entry.path(), show.Path() / entry.path().filename());
        StartShown(ReadFileText(example / "script.txt"), c.start);
        float time = 0.0f;
        for (auto until = SteadyClock::now() + std::chrono::milliseconds(300); SteadyClock::now() < until;)
            PreviewFrame(time);
        const std::vector<std::uint8_t> shown = Picture();
        Press(0x20);  // Space
        ASSERT_TRUE(gRun.preview.paused);
        EXPECT_EQ(PreviewShowTime(), time);
        // Something moving is on the screen.
        EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](std::uint8_t v) { return v > 40; }), 100);
        WatchCalls(*gRun.show);
        Watched().count = 0;
        int passes = 0;
        for (auto until = SteadyClock::now() + std::chrono::seconds(2); SteadyClock::now() < until; ++passes) {
            PreviewFrame(time);
            ASSERT_EQ(Picture(), shown) << "pass " << passes;
        }
        EXPECT_GT(passes, 5);
        EXPECT_EQ(Watched().count, 0);
        // With the HUD over it (its part line wraps), the picture below the
        // band is the same.
        gRun.preview.hudShown = true;
        PreviewFrame(time);
        const int below = gRun.preview.hudBandRows.front();
        EXPECT_GE(below, HudBandHeight(3));
        EXPECT_EQ(Rows(Picture(), below, gDisplay.displayHeight), Rows(shown, below, gDisplay.displayHeight));
    }
}

TEST_F(PreviewDrawing, AKeyThatMovesAPausedShowDrawsOneFrameThere)
{
    StartShown(".init\nCreateWin(\"steps\")\nlevel = int(0)\n.code\n0;6000;Clear() [0]\n"
               "0;6000;OsciLine(level, 0, 6000, BEGIN, END) [1]\n.end\n",
               10.0);
    WatchCalls(*gRun.show);
    // Playing, Shift+Right steps from the frame on the screen, however far
    // the clock has gone since.
    float time = 0.0f;
    PreviewFrame(time);
    const int shownFrame = CaptureFrameAt(time);
    Sleep(150);
    Press(kRight, true);
    EXPECT_EQ(PreviewShowTime(), CaptureFrameTime(shownFrame + 1));

    struct Case {
        int key;
        bool shift;
    };
    for (Case c : {Case{kRight, true}, Case{kLeft, true}, Case{kRight, false}, Case{kLeft, false},
                   Case{kPageDown, false}, Case{kPageUp, false}, Case{kHome, false}}) {
        SCOPED_TRACE(c.key);
        Press(c.key, c.shift);
        ASSERT_TRUE(gRun.preview.paused);
        Watched().count = 0;
        for (int pass = 0; pass < 4; ++pass) PreviewFrame(time);
        // One frame: the part's two calls once, at the new time.
        EXPECT_EQ(Watched().count, 2);
        EXPECT_EQ(time, PreviewShowTime());
        EXPECT_EQ(Watched().lastTime, static_cast<double>(time * 100.0f));
    }
    // Playing, every pass draws; paused again, none.
    Press(kSpace);
    Watched().count = 0;
    for (int pass = 0; pass < 4; ++pass) PreviewFrame(time);
    EXPECT_EQ(Watched().count, 8);
    Press(kSpace);
    Watched().count = 0;
    for (int pass = 0; pass < 4; ++pass) PreviewFrame(time);
    EXPECT_EQ(Watched().count, 0);

    // A reload while paused draws once too.
    ASSERT_TRUE(PreviewReload());
    WatchCalls(*gRun.show);
    Watched().count = 0;
    for (int pass = 0; pass < 4; ++pass) PreviewFrame(time);
    EXPECT_EQ(Watched().count, 2);
}

}  // namespace

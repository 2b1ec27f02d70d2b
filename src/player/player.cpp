// The player: start-up in the show format's order, the frame step (the
// events queued, then one frame), and shutdown. Everything runs on this one
// thread; the window, events and clock are the platform's (platform.h).
#include "player/player.h"

#include "common/log.h"
#include "datalib/datalib.h"
#include "datalib/open_show.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "media/textures.h"
#include "platform/platform.h"
#include "player/engine_procedures.h"
#include "player/new_show.h"
#include "player/font.h"
#include "player/frame_image.h"
#include "player/gl_window.h"
#include "player/preview.h"
#include "player/profiler.h"
#include "player/recording.h"
#include "player/run.h"
#include "render/render_state.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/show.h"
#include "script/timeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kEscape = 27;

// A paused preview shows its picture again at least this often (ms), for a
// window uncovered meanwhile.
constexpr int kHeldPictureWait = 20;

// Paths on the command line are relative to the folder the command was
// started in; the show then runs in its own folder.
void AnchorCommandLinePaths(PlayOptions& options)
{
    std::error_code ec;
    for (std::string* path : {&options.pngDir, &options.recordFile, &options.passwordFile, &options.profileFile}) {
        if (path->empty()) continue;
        fs::path absolute = fs::absolute(*path, ec);
        if (!ec) *path = absolute.string();
    }
}

// Capture of PNG frames (--frames A-B --png-dir DIR): writes the frame just
// drawn when its number is in A..B. False when the run is over: after frame
// B, or when the frame could not be written.
bool CapturePngFrame(int frame)
{
    const RecordPlan& plan = gRun.player.plan;
    if (plan.pngDir.empty()) return true;
    if (frame >= plan.firstPng && frame <= plan.lastPng) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frame);
        std::vector<std::uint8_t> rgb;
        ReadFrameRGB(gDisplay.displayWidth, gDisplay.displayHeight, rgb);
        std::string error;
        if (!WritePngRGB((fs::path(plan.pngDir) / name).string(), gDisplay.displayWidth, gDisplay.displayHeight, rgb,
                         error)) {
            std::fprintf(stderr, "miraveld: %s\n", error.c_str());
            gRun.player.outputFailed = true;
            return false;
        }
    }
    // The frames asked for are written; a video, if one is recorded, goes on.
    return frame < plan.lastPng || plan.video;
}

// True when the capture is over after frame `frame`: --record-seconds
// counts frames (the float steps do not land on every N), else the show
// time's limit ends it; both count from the capture's first frame.
bool CaptureLengthReached(int frame)
{
    int run = frame + 1 - gRun.player.firstFrame;
    const RecordPlan& plan = gRun.player.plan;
    return plan.seconds > 0 ? run >= plan.seconds * plan.rate : run >= CaptureFrameTotal(plan.rate);
}

// The --record-seconds that make a capture from its first frame reach
// frame `frame`.
int SecondsToReach(int frame)
{
    const int rate = gRun.player.plan.rate;
    return (frame + 1 - gRun.player.firstFrame + rate - 1) / rate;
}

// What ended a capture run after frame `lastFrame`, for the frames of
// --frames up to `wanted` that it did not draw.
std::string CaptureEndText(int lastFrame, int wanted)
{
    char text[200];
    int seconds = gRun.player.plan.seconds;
    if (gRun.player.timelineOver)
        std::snprintf(text, sizeof text, "the show ends at frame %d (%.2f s)", lastFrame,
                      static_cast<double>(CaptureFrameTime(lastFrame, gRun.player.plan.rate)));
    else if (seconds > 0 && CaptureLengthReached(lastFrame))
        std::snprintf(text, sizeof text, "--record-seconds %d ends the capture at frame %d", seconds, lastFrame);
    else if (CaptureLengthReached(lastFrame) && gRun.player.firstFrame > 0)
        std::snprintf(text, sizeof text,
                      "the capture ends at frame %d (its %g-second limit from frame %d; --record-seconds %d "
                      "reaches frame %d)",
                      lastFrame, static_cast<double>(kCaptureEndSeconds), gRun.player.firstFrame, SecondsToReach(wanted),
                      wanted);
    else if (CaptureLengthReached(lastFrame))
        std::snprintf(text, sizeof text,
                      "the capture ends at frame %d (its %g-second limit; --record-seconds %d reaches frame %d)",
                      lastFrame, static_cast<double>(kCaptureEndSeconds), SecondsToReach(wanted), wanted);
    else
        std::snprintf(text, sizeof text, "the run was stopped at frame %d", lastFrame);
    return text;
}

// Says which frames of --frames A-B the capture did not reach. False when
// it reached none of them: nothing was written.
bool ReportFramesNotDrawn()
{
    const RecordPlan& plan = gRun.player.plan;
    int lastDrawn = gRun.player.capturedFrames - 1;
    if (plan.pngDir.empty() || gRun.player.outputFailed || lastDrawn >= plan.lastPng) return true;
    std::string end = CaptureEndText(lastDrawn, plan.lastPng);
    if (lastDrawn < plan.firstPng) {
        std::fprintf(stderr, "miraveld: --frames %d-%d: nothing written: %s\n", plan.firstPng, plan.lastPng,
                     end.c_str());
        return false;
    }
    std::fprintf(stderr, "miraveld: --frames %d-%d: frames %d-%d were not drawn: %s\n", plan.firstPng,
                 plan.lastPng, lastDrawn + 1, plan.lastPng, end.c_str());
    return true;
}

// Ends a start-up that failed or was asked to end after the window may have
// been created, so that a full-screen display mode does not outlive the
// program. The exit code: the quit request's, else 1.
int StartupFailed(const char* message)
{
    if (message) std::fprintf(stderr, "miraveld: %s\n", message);
    ProfilerAbandon();  // no profile of a show that never ran
    CaptureClose();
    ReleaseGLWindow();
    return gRun.player.quit.requested ? gRun.player.quit.exitCode : 1;
}

}  // namespace

bool BuildShow()
{
    const LibLoading loading;  // the archive's key schedule lives until the show is built
    // The show before replaces nothing of the new one: it goes whole.
    gRun.show = NewShow();
    Show& show = *gRun.show;
    RegisterEngineProcedures(show.script);
    if (!CompileScript(show, "script.txt")) return false;
    if (!BuildTimeline(show)) {
        std::fprintf(stderr, "miraveld: %s\n", kTimelineOverflow);
        return false;
    }
    return true;
}

bool DemoInit()
{
    if (!BuildShow()) return false;
    Log() << "Returning from Demoinit\n";
    return true;
}

namespace {

// The timeline at `time` (seconds), measured call by call under --profile.
bool RunShowTimeline(float time)
{
    if (!gRun.profiler.active) return RunTimeline(*gRun.show, time * 100.0f);
    ProfileFrameBegin(gRun.player.plan.fixedStep ? gRun.player.capturedFrames : gRun.profiler.framesMeasured);
    bool covered = RunTimeline(*gRun.show, time * 100.0f, ProfileCall);
    ProfileFrameEnd(time * 100.0f);
    return covered;
}

}  // namespace

bool RunFrame(float& time)
{
    if (!gRun.player.plan.fixedStep) {
        time = static_cast<float>(gRun.clock.Seconds());
        return RunShowTimeline(time);
    }
    bool covered = RunShowTimeline(time);
    gRun.player.timelineOver = !covered;
    int frame = gRun.player.capturedFrames++;
    time = NextCaptureFrameTime(time, frame, gRun.player.plan.rate);
    if (CaptureLengthReached(frame)) gPlatform->postQuit();
    if (!CaptureFrame()) return false;
    if (!CapturePngFrame(frame)) return false;
    return covered;
}

void HandleInputEvent(const PlatformEvent& event)
{
    switch (event.kind) {
    // Frames stop while the window is minimised and resume when it is back.
    case PlatformEventKind::Minimized: gRun.input.appActive = false; break;
    case PlatformEventKind::Restored: gRun.input.appActive = true; break;
    case PlatformEventKind::KeyDown:
    case PlatformEventKind::KeyUp:
        if (event.key <= 0 || event.key >= static_cast<int>(gRun.input.keyState.size())) break;
        gRun.input.keyState[event.key] = event.kind == PlatformEventKind::KeyDown ? 1 : 0;
        if (event.kind == PlatformEventKind::KeyDown) gRun.input.keyPressed[event.key] = 1;
        break;
    default: break;
    }
}

bool PlayerStart(const PlayOptions& commandLine, int& exitCode)
{
    exitCode = 1;
    gRun.player.options = commandLine;
    PlayOptions& options = gRun.player.options;
    AnchorCommandLinePaths(options);
    // A preview plays in a window with the dialog's presets.
    if (options.preview) {
        options.noDialog = true;
        options.fullScreen = false;
    }
    if (options.headless) gPlatform->useOffscreen();
    if (options.glEs) gPlatform->useGlEs();

    if (!options.logFile.empty() && !Log().KeepIn(options.logFile)) {
        std::fprintf(stderr, "miraveld: cannot write the log file %s: %s\n", options.logFile.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::string error;
    // A codec the video's container cannot hold is refused before anything
    // is opened or drawn, as a mistake on the command line.
    if (!RecordCodecFits(options, error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        exitCode = 2;
        return false;
    }
    if (!OpenShow(options.showDir, options.passwordFile, error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        return false;
    }
    std::error_code ec;
    if (!options.pngDir.empty()) {
        fs::create_directories(options.pngDir, ec);
        if (ec || !fs::is_directory(options.pngDir)) {
            std::fprintf(stderr, "miraveld: cannot create the frame folder %s: %s\n", options.pngDir.c_str(),
                         ec ? ec.message().c_str() : "a file of that name is in the way");
            return false;
        }
    }

    if (!options.profileFile.empty() && !ProfilerStart(options.profileFile, error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        return false;
    }

    // A quit request (Cancel in a dialog) stopped the compilation.
    if (!DemoInit() || gRun.player.quit.requested) {
        exitCode = StartupFailed(nullptr);
        return false;
    }
    // Without Dialog() in the script, the command line alone plans the recording.
    if (!gRun.player.planned) {
        gRun.player.plan = PlanRecording(options, std::nullopt, gPlatform->headless());
        gRun.player.planned = true;
    }
    // A capture from --start-at begins at its frame, as a whole run reaches it.
    gRun.player.firstFrame = options.startAt ? CaptureFrameAt(*options.startAt, gRun.player.plan.rate) : 0;
    gRun.player.capturedFrames = gRun.player.firstFrame;
    // --record records whether or not the script asked for the dialog.
    if (gRun.player.plan.video && !gRun.capture.attempted) CaptureSetup();
    CaptureStart();

    Log() << "Musicinit\n";
    // Nothing is heard of a show played headless or recorded (--record-music
    // takes the sound from the file): a missing audio device goes unsaid.
    MusicInit(*gRun.show->music, gPlatform->openAudio, !gPlatform->headless() && !gRun.player.plan.fixedStep);
    if (!gDisplay.windowReady) {
        exitCode = StartupFailed("no window was created (the script must call CreateWin)");
        return false;
    }

    Log() << "Building fonts\n";
    BuildFont();
    Log() << "Setting timer\n";
    gRun.clock.Start();
    Log() << "Strting music\n";
    // --start-at moves the clock's start and the music with it.
    double startTime = options.startAt.value_or(gRun.show->music->startSeconds);
    if (options.startAt)
        MusicPlayAt(*gRun.show->music, startTime);
    else
        MusicStart(*gRun.show->music);
    Log() << "Reseting timer\n";
    gRun.clock.Reset(startTime);
    if (options.preview) StartPreview();

    gRun.player.frameTime =
        gRun.player.plan.fixedStep ? CaptureFrameTime(gRun.player.firstFrame, gRun.player.plan.rate) : 0.0f;
    exitCode = 0;
    return true;
}

bool PlayerStep()
{
    const PlayOptions& options = gRun.player.options;
    PlatformEvent event;
    while (gPlatform->pollEvent(event)) {
        if (event.kind == PlatformEventKind::Quit) return false;
        HandleInputEvent(event);
        if (options.preview) PreviewHandleEvent(event);
        // A key that moved a paused preview gets its frame before the next key.
        if (options.preview && gRun.preview.frameDue) break;
    }
    if (gRun.player.quit.requested) return false;
    // The frame of the step that sees Escape is still run and shown. A tap
    // since the last frame counts, even if the key is up again.
    bool quit = gRun.input.keyState[kEscape] || gRun.input.keyPressed[kEscape];
    gRun.input.keyPressed = {};
    if (gRun.input.appActive) {
        if (options.preview) {
            PreviewFrame(gRun.player.frameTime);
        } else {
            if (!RunFrame(gRun.player.frameTime)) quit = true;
            // Music that begins after a later start waits for its time.
            if (options.startAt && !gRun.player.plan.fixedStep) MusicFollow(*gRun.show->music, gRun.player.frameTime);
        }
    }
    SwapWindowBuffers();
    return !quit;
}

bool PlayerIdle()
{
    return gRun.player.options.preview && PreviewHolding();
}

int PlayerEnd()
{
    if (gRun.player.options.preview) StopPreview();
    MusicStop(*gRun.show->music);
    KillFont();
    CaptureClose();
    ReleaseGLWindow();
    Log().Discard();
    bool framesWritten = ReportFramesNotDrawn();
    std::string error;
    if (!ProfilerFinish(error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        gRun.player.outputFailed = true;
    }
    int exitCode = gRun.player.outputFailed || !framesWritten ? 1 : 0;
    return gRun.player.quit.requested ? std::max(exitCode, gRun.player.quit.exitCode) : exitCode;
}

int RunPlayer(const PlayOptions& options)
{
    int exitCode = 0;
    if (!PlayerStart(options, exitCode)) return exitCode;
    while (PlayerStep())
        // A held picture needs no redrawing before the next key.
        if (PlayerIdle()) gPlatform->waitEvent(kHeldPictureWait);
    return PlayerEnd();
}

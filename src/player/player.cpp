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
#include "player/font.h"
#include "player/frame_image.h"
#include "player/gl_window.h"
#include "player/preview.h"
#include "player/profiler.h"
#include "player/recording.h"
#include "player/runtime_state.h"
#include "render/render_state.h"
#include "script/compiler.h"
#include "script/procedures.h"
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
    const RecordPlan& plan = gPlayer.plan;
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
            gPlayer.outputFailed = true;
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
    int run = frame + 1 - gPlayer.firstFrame;
    int seconds = gPlayer.plan.seconds;
    return seconds > 0 ? run >= seconds * kCaptureRate : run >= CaptureFrameTotal();
}

// The --record-seconds that make a capture from its first frame reach
// frame `frame`.
int SecondsToReach(int frame)
{
    return (frame + 1 - gPlayer.firstFrame + kCaptureRate - 1) / kCaptureRate;
}

// What ended a capture run after frame `lastFrame`, for the frames of
// --frames up to `wanted` that it did not draw.
std::string CaptureEndText(int lastFrame, int wanted)
{
    char text[200];
    int seconds = gPlayer.plan.seconds;
    if (gPlayer.timelineOver)
        std::snprintf(text, sizeof text, "the show ends at frame %d (%.2f s)", lastFrame,
                      static_cast<double>(CaptureFrameTime(lastFrame)));
    else if (seconds > 0 && CaptureLengthReached(lastFrame))
        std::snprintf(text, sizeof text, "--record-seconds %d ends the capture at frame %d", seconds, lastFrame);
    else if (CaptureLengthReached(lastFrame) && gPlayer.firstFrame > 0)
        std::snprintf(text, sizeof text,
                      "the capture ends at frame %d (its %g-second limit from frame %d; --record-seconds %d "
                      "reaches frame %d)",
                      lastFrame, static_cast<double>(kCaptureEndSeconds), gPlayer.firstFrame, SecondsToReach(wanted),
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
    const RecordPlan& plan = gPlayer.plan;
    int lastDrawn = gPlayer.capturedFrames - 1;
    if (plan.pngDir.empty() || gPlayer.outputFailed || lastDrawn >= plan.lastPng) return true;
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
    ResetProfiler();  // no profile of a show that never ran
    CaptureClose();
    ReleaseGLWindow();
    return gPlayer.quit.requested ? gPlayer.quit.exitCode : 1;
}

}  // namespace

int BuildShow()
{
    const LibLoading loading;  // the archive's key schedule lives until the show is built
    RegisterEngineProcedures();
    // The texture table exists, empty, before the script is compiled.
    ResetTextures();
    ResetRenderState();
    if (CompileScript("script.txt") != 0) return 0;
    if (!BuildTimeline()) {
        std::fprintf(stderr, "miraveld: %s\n", kTimelineOverflow);
        return 0;
    }
    return 1;
}

int DemoInit()
{
    if (!BuildShow()) return 0;
    Log() << "Returning from Demoinit\n";
    return 1;
}

namespace {

// The timeline at `time` (seconds), measured call by call under --profile.
int RunShowTimeline(float time)
{
    if (!gProfiler.active) return RunTimeline(time * 100.0f);
    ProfileFrameBegin(gPlayer.plan.fixedStep ? gPlayer.capturedFrames : gProfiler.framesMeasured);
    int result = RunTimeline(time * 100.0f);
    ProfileFrameEnd();
    return result;
}

}  // namespace

bool RunFrame(float& time)
{
    if (!gPlayer.plan.fixedStep) {
        time = static_cast<float>(gClock.Seconds());
        return RunShowTimeline(time) != 0;
    }
    int result = RunShowTimeline(time);
    gPlayer.timelineOver = result == 0;
    time += kCaptureFrameStep;
    int frame = gPlayer.capturedFrames++;
    if (CaptureLengthReached(frame)) gPlatform->postQuit();
    if (!CaptureFrame()) return false;
    if (!CapturePngFrame(frame)) return false;
    return result != 0;
}

void HandleInputEvent(const PlatformEvent& event)
{
    switch (event.kind) {
    // Frames stop while the window is minimised and resume when it is back.
    case PlatformEventKind::Minimized: gInput.appActive = false; break;
    case PlatformEventKind::Restored: gInput.appActive = true; break;
    case PlatformEventKind::KeyDown:
    case PlatformEventKind::KeyUp:
        if (event.key <= 0 || event.key >= static_cast<int>(gInput.keyState.size())) break;
        gInput.keyState[event.key] = event.kind == PlatformEventKind::KeyDown ? 1 : 0;
        if (event.kind == PlatformEventKind::KeyDown) gInput.keyPressed[event.key] = 1;
        break;
    default: break;
    }
}

bool PlayerStart(const PlayOptions& commandLine, int& exitCode)
{
    exitCode = 1;
    gPlayer.options = commandLine;
    PlayOptions& options = gPlayer.options;
    AnchorCommandLinePaths(options);
    // A preview plays in a window with the dialog's presets.
    if (options.preview) {
        options.noDialog = true;
        options.fullScreen = false;
    }
    if (options.headless) gPlatform->useOffscreen();

    if (!options.logFile.empty() && !Log().KeepIn(options.logFile)) {
        std::fprintf(stderr, "miraveld: cannot write the log file %s: %s\n", options.logFile.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::string error;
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

    // A capture from --start-at begins at its frame, as a whole run reaches it.
    gPlayer.firstFrame = options.startAt ? CaptureFrameAt(*options.startAt) : 0;
    gPlayer.capturedFrames = gPlayer.firstFrame;
    // A quit request (Cancel in a dialog) stopped the compilation.
    if (!DemoInit() || gPlayer.quit.requested) {
        exitCode = StartupFailed(nullptr);
        return false;
    }
    // Without Dialog() in the script, the command line alone plans the recording.
    if (!gPlayer.planned) {
        gPlayer.plan = PlanRecording(options, std::nullopt, gPlatform->headless());
        gPlayer.planned = true;
    }
    // --record records whether or not the script asked for the dialog.
    if (gPlayer.plan.video && !gCapture.attempted) CaptureSetup();
    CaptureStart();

    Log() << "Musicinit\n";
    // Nothing is heard of a show played headless or recorded (--record-music
    // takes the sound from the file): a missing audio device goes unsaid.
    MusicInit(gPlatform->openAudio, !gPlatform->headless() && !gPlayer.plan.fixedStep);
    if (!gDisplay.windowReady) {
        exitCode = StartupFailed("no window was created (the script must call CreateWin)");
        return false;
    }

    Log() << "Building fonts\n";
    BuildFont();
    Log() << "Setting timer\n";
    gClock.Start();
    Log() << "Strting music\n";
    // --start-at moves the clock's start and the music with it.
    double startTime = options.startAt.value_or(gMusicSettings.startSeconds);
    if (options.startAt)
        MusicPlayAt(startTime);
    else
        MusicStart();
    Log() << "Reseting timer\n";
    gClock.Reset(startTime);
    if (options.preview) StartPreview();

    gPlayer.frameTime = gPlayer.plan.fixedStep ? CaptureFrameTime(gPlayer.firstFrame) : 0.0f;
    exitCode = 0;
    return true;
}

bool PlayerStep()
{
    const PlayOptions& options = gPlayer.options;
    PlatformEvent event;
    while (gPlatform->pollEvent(event)) {
        if (event.kind == PlatformEventKind::Quit) return false;
        HandleInputEvent(event);
        if (options.preview) PreviewHandleEvent(event);
        // A key that moved a paused preview gets its frame before the next key.
        if (options.preview && gPreview.frameDue) break;
    }
    if (gPlayer.quit.requested) return false;
    // The frame of the step that sees Escape is still run and shown. A tap
    // since the last frame counts, even if the key is up again.
    bool quit = gInput.keyState[kEscape] || gInput.keyPressed[kEscape];
    gInput.keyPressed = {};
    if (gInput.appActive) {
        if (options.preview) {
            PreviewFrame(gPlayer.frameTime);
        } else {
            if (!RunFrame(gPlayer.frameTime)) quit = true;
            // Music that begins after a later start waits for its time.
            if (options.startAt && !gPlayer.plan.fixedStep) MusicFollow(gPlayer.frameTime);
        }
    }
    SwapWindowBuffers();
    return !quit;
}

bool PlayerIdle()
{
    return gPlayer.options.preview && PreviewHolding();
}

int PlayerEnd()
{
    if (gPlayer.options.preview) StopPreview();
    MusicStop();
    KillFont();
    CaptureClose();
    ReleaseGLWindow();
    Log().Discard();
    bool framesWritten = ReportFramesNotDrawn();
    std::string error;
    if (!ProfilerFinish(error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        gPlayer.outputFailed = true;
    }
    int exitCode = gPlayer.outputFailed || !framesWritten ? 1 : 0;
    return gPlayer.quit.requested ? std::max(exitCode, gPlayer.quit.exitCode) : exitCode;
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

// The preview controller: the show clock paused, moved and stepped, the
// music kept in step, the show reloaded from its script, and the HUD.
#include "player/preview.h"

#include "common/warnings.h"
#include "datalib/datalib.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "platform/platform.h"
#include "player/engine_procedures.h"
#include "player/font.h"
#include "player/gl_window.h"
#include "player/hud.h"
#include "player/overlay_drawing.h"
#include "player/player.h"
#include "player/runtime_state.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/timeline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Windows virtual-key codes, the numbering of the window layer's key table.
constexpr int kKeySpace = 0x20;
constexpr int kKeyPageUp = 0x21;
constexpr int kKeyPageDown = 0x22;
constexpr int kKeyHome = 0x24;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyRight = 0x27;

constexpr const char* kScriptName = "script.txt";

// The frame rate is averaged over this long.
constexpr std::chrono::milliseconds kFpsPeriod{500};

// The HUD's band is cleared from the show's next frames as long as a buffer
// of the swap chain may still hold it (start-up clears as many).
constexpr std::size_t kSwapChainLength = std::tuple_size_v<decltype(PreviewState::hudBandRows)>;

// Watches script.txt, the loose files the show has read since the last
// call, and the music file.
void WatchShowFiles(bool startAgain)
{
    FileWatch& watch = gPreview.watch;
    if (watch.descriptor < 0) return;
    if (startAgain) {
        ForgetWatchedFiles(watch);
        // Even a script that comes from the archive: a loose one made now wins.
        WatchFile(watch, kScriptName);
        if (gMusicSettings.enabled)
            if (auto music = ResolveLooseName(gMusicSettings.fileName)) WatchFile(watch, *music);
    }
    for (const auto& file : TakeLooseFilesRead()) WatchFile(watch, file);
}

// Takes the warnings that came since the last frame into the HUD's last one.
void NoteNewWarnings()
{
    const std::vector<DataWarning>& data = DataWarnings();
    if (data.size() > gPreview.dataWarningsSeen) {
        gPreview.lastWarning = "WARNING: " + data.back().name + ": " + data.back().reason;
        gPreview.dataWarningsSeen = data.size();
    }
    const std::vector<CompilerWarning>& script = gCompiler.warnings;
    if (script.size() > gPreview.compilerWarningsSeen) {
        gPreview.lastWarning = std::string(kScriptName) + ":" + std::to_string(script.back().line) +
                               ": warning: " + script.back().message;
        gPreview.compilerWarningsSeen = script.size();
    }
}

void CountFrame()
{
    auto now = std::chrono::steady_clock::now();
    ++gPreview.fpsFrames;
    auto elapsed = now - gPreview.fpsCountStart;
    if (elapsed < kFpsPeriod) return;
    gPreview.framesPerSecond =
        static_cast<float>(gPreview.fpsFrames / std::chrono::duration<double>(elapsed).count());
    gPreview.fpsFrames = 0;
    gPreview.fpsCountStart = now;
}

// What the HUD reports for the frame just drawn at `time`.
HudFacts CurrentHudFacts(float time)
{
    HudFacts facts;
    facts.showTime = time;
    facts.paused = gPreview.paused;
    facts.partCount = static_cast<int>(gTimeline.parts.size());
    int active = gTimeline.activePart;
    if (active < facts.partCount) {
        facts.part = active;
        facts.partStart = active > 0 ? gTimeline.parts[active - 1]->end : gTimeline.firstStart;
        const Part& part = *gTimeline.parts[active];
        facts.partEnd = part.end;
        for (int i = 0; i < part.callCount; ++i) facts.calls.emplace_back(part.calls[i]->name);
    }
    facts.framesPerSecond = gPreview.framesPerSecond;
    facts.reloadError = gPreview.reloadError;
    facts.warning = gPreview.lastWarning;
    return facts;
}

// A reload that did not give a show: the error for the HUD, and for
// standard error unless it is there already (the compiler and BuildShow
// print their own).
void ReloadFailed(const std::string& error, bool printed, const char* outcome)
{
    if (!printed) std::fprintf(stderr, "miraveld: %s\n", error.c_str());
    std::fprintf(stderr, "miraveld: reload: %s\n", outcome);
    gPreview.reloadError = error;
    gPreview.hudShown = true;
}

// Why BuildShow failed: the compiler's report, else the timeline's.
std::string BuildError()
{
    if (!gCompiler.lastError.empty())
        return std::string(kScriptName) + ":" + std::to_string(gCompiler.lastErrorLine) + ": " + gCompiler.lastError;
    return kTimelineOverflow;
}

// Every subsystem back to its start-up state, the old show's GL objects
// gone with its context (the window stays for CreateWin to reuse).
void ResetForReload()
{
    KillFont();
    ReleaseGLContext();
    ResetEngineState();
    ResetDataWarnings();
    gDisplay = DisplaySettings{};
    gPreview.lastWarning.clear();
    gPreview.dataWarningsSeen = 0;
    gPreview.compilerWarningsSeen = 0;
    // The picture's texture went with the context; the new one starts black.
    gPreview.picture = FramePicture{};
    gPreview.hudBandRows = {};
    TakeLooseFilesRead();
}

// Before the show draws a frame: the rows that the HUD's band may still
// cover in this buffer are black again, so that a show that does not clear
// them (or draws over what it left) never meets an earlier frame's text.
void ClearEarlierHudBands()
{
    int rows = *std::max_element(gPreview.hudBandRows.begin(), gPreview.hudBandRows.end());
    if (rows > 0 && gPlatform->hasContext()) ClearTopRows(rows, gDisplay.displayWidth, gDisplay.displayHeight);
}

// After a frame: the band it got (0 for none) becomes the newest one.
void NoteHudBand(int rows)
{
    auto& bands = gPreview.hudBandRows;
    std::copy_backward(bands.begin(), bands.end() - 1, bands.end());
    bands.front() = rows;
}

// Runs the show's frame at the time the preview is at (the end of the show
// pauses it on its last frame), and keeps the picture.
void DrawShowFrame(float& time)
{
    time = PreviewShowTime();
    if (!gTimeline.parts.empty() && static_cast<double>(time * 100.0f) >= gTimeline.parts.back()->end) {
        PreviewSetPaused(true);
        PreviewSeekTo(PreviewLastTime());
        time = PreviewShowTime();
    }
    ClearEarlierHudBands();
    // Without parts nothing would draw over what the window last held.
    if (gTimeline.parts.empty() && gPlatform->hasContext())
        ClearTopRows(gDisplay.displayHeight, gDisplay.displayWidth, gDisplay.displayHeight);
    RunTimeline(time * 100.0f);
    MusicFollow(time);
    gPreview.frameDue = false;
    gPreview.frameDrawn = true;
    gPreview.shownTime = time;
    if (gPlatform->hasContext()) KeepFramePicture(gPreview.picture, gDisplay.displayWidth, gDisplay.displayHeight);
}

}  // namespace

PreviewKey PreviewKeyFor(int virtualKey, bool shift)
{
    switch (virtualKey) {
    case kKeySpace: return {PreviewAction::TogglePause};
    case kKeyLeft:
        if (shift) return {PreviewAction::StepFrames, 0.0, -1};
        return {PreviewAction::Seek, -kPreviewShortSeek};
    case kKeyRight:
        if (shift) return {PreviewAction::StepFrames, 0.0, 1};
        return {PreviewAction::Seek, kPreviewShortSeek};
    case kKeyPageUp: return {PreviewAction::Seek, -kPreviewLongSeek};
    case kKeyPageDown: return {PreviewAction::Seek, kPreviewLongSeek};
    case kKeyHome: return {PreviewAction::SeekHome};
    case 'R': return {PreviewAction::Reload};
    case 'H': return {PreviewAction::ToggleHud};
    default: return {};
    }
}

float PreviewLastTime()
{
    if (gTimeline.parts.empty()) return 0.0f;
    const std::int32_t end = gTimeline.parts.back()->end;
    // Counted out as a capture counts: the timeline takes each time in
    // hundredths as the frame loop hands it over.
    float time = 0.0f;
    for (int frame = 0; frame < kLatestFrame; ++frame) {
        float next = time + kCaptureFrameStep;
        if (static_cast<double>(next * 100.0f) >= end) break;
        time = next;
    }
    return time;
}

double PreviewSeekTarget(double now, double delta, float last)
{
    return std::clamp(now + delta, 0.0, std::max(0.0, static_cast<double>(last)));
}

float PreviewStepTarget(float now, int frames, float last)
{
    int lastFrame = CaptureFrameAt(last);
    if (CaptureFrameTime(lastFrame) > last) --lastFrame;
    int frame = std::clamp(CaptureFrameAt(now) + frames, 0, std::max(0, lastFrame));
    return CaptureFrameTime(frame);
}

void StartPreview()
{
    StopFileWatch(gPreview.watch);
    gPreview = PreviewState{};
    gPreview.fpsCountStart = std::chrono::steady_clock::now();
    if (!gPlayer.options.watch) return;
    std::string error;
    if (!StartFileWatch(gPreview.watch, error)) {
        std::fprintf(stderr, "miraveld: --watch: %s; reload with R\n", error.c_str());
        return;
    }
    WatchShowFiles(true);
}

void StopPreview()
{
    StopFileWatch(gPreview.watch);
}

float PreviewShowTime()
{
    return gPreview.paused ? gPreview.pausedTime : static_cast<float>(gClock.Seconds());
}

void PreviewSetPaused(bool paused)
{
    if (paused == gPreview.paused) return;
    if (paused) {
        // The time of the picture on the screen, which the pause holds.
        gPreview.pausedTime = gPreview.frameDrawn ? gPreview.shownTime : PreviewShowTime();
        gPreview.paused = true;
        MusicPause();
        return;
    }
    gPreview.paused = false;
    gClock.Reset(gPreview.pausedTime);
    MusicPlayAt(gPreview.pausedTime);
}

void PreviewSeekTo(double seconds)
{
    seconds = PreviewSeekTarget(seconds, 0.0, PreviewLastTime());
    if (gPreview.paused) {
        gPreview.pausedTime = static_cast<float>(seconds);
        gPreview.frameDue = true;
        return;
    }
    gClock.Reset(seconds);
    MusicPlayAt(seconds);
}

void PreviewStepFrames(int frames)
{
    PreviewSetPaused(true);
    gPreview.pausedTime = PreviewStepTarget(gPreview.pausedTime, frames, PreviewLastTime());
    gPreview.frameDue = true;
}

bool PreviewHolding()
{
    if (!gPreview.paused || gPreview.frameDue || !gPreview.frameDrawn) return false;
    const FramePicture& picture = gPreview.picture;
    return !gPlatform->hasContext() || (picture.texture && picture.width == gDisplay.displayWidth &&
                                  picture.height == gDisplay.displayHeight);
}

bool PreviewReload()
{
    const float time = PreviewShowTime();
    std::string error;
    if (!CheckScript(kScriptName, error)) {
        ReloadFailed(error, true, "the show plays on as it was");
        return false;
    }
    std::string title = gPlatform->windowTitle();
    ResetForReload();
    // Whatever comes of it, the show's frame at the time is drawn anew.
    gPreview.frameDue = true;
    bool built = BuildShow() != 0;
    // BuildShow has said on standard error why it failed.
    bool printed = !built;
    error = built ? std::string() : BuildError();
    // A script without CreateWin leaves the window without a context: it
    // gets one back for the HUD to say so.
    if (gPlatform->hasWindow() && !gPlatform->hasContext()) {
        if (built) {
            error = "no window was created (the script must call CreateWin)";
            printed = false;
        }
        built = false;
        if (!RenewGLContext(title.c_str(), gDisplay.displayWidth, gDisplay.displayHeight)) {
            std::fprintf(stderr, "miraveld: reload: the window could not get a GL context back\n");
            gPlatform->postQuit();
            return false;
        }
    }
    gDisplay.fullScreen = 0;
    if (gPlatform->hasContext()) BuildFont();
    MusicInit(gPlatform->openAudio, !gPlatform->headless());
    if (!gPreview.paused) {
        gClock.Reset(time);
        MusicPlayAt(time);
    }
    WatchShowFiles(true);
    if (!built) {
        ReloadFailed(error, printed, "the show is empty until the script is fixed and reloaded");
        return false;
    }
    gPreview.reloadError.clear();
    std::fprintf(stderr, "miraveld: reloaded %s at %.2f s\n", kScriptName, static_cast<double>(time));
    return true;
}

void PreviewHandleEvent(const PlatformEvent& event)
{
    if (event.kind != PlatformEventKind::KeyDown) return;
    PreviewKey key = PreviewKeyFor(event.key, event.shift);
    // Held keys repeat the seeks and the steps, never the switches.
    bool repeat = event.repeat;
    switch (key.action) {
    case PreviewAction::None: break;
    case PreviewAction::TogglePause:
        if (!repeat) PreviewSetPaused(!gPreview.paused);
        break;
    case PreviewAction::Seek: PreviewSeekTo(PreviewShowTime() + key.seconds); break;
    case PreviewAction::SeekHome: PreviewSeekTo(0.0); break;
    case PreviewAction::StepFrames: PreviewStepFrames(key.frames); break;
    case PreviewAction::Reload:
        if (!repeat) PreviewReload();
        break;
    case PreviewAction::ToggleHud:
        if (!repeat) gPreview.hudShown = !gPreview.hudShown;
        break;
    }
}

void PreviewFrame(float& time)
{
    if (FileWatchDue(gPreview.watch, std::chrono::steady_clock::now())) PreviewReload();
    if (PreviewHolding()) {
        // Paused: no procedure runs; the picture they drew is shown again.
        time = gPreview.shownTime;
        if (gPlatform->hasContext()) DrawFramePicture(gPreview.picture, gDisplay.displayWidth, gDisplay.displayHeight);
    } else {
        DrawShowFrame(time);
    }
    WatchShowFiles(false);
    CountFrame();
    NoteNewWarnings();
    int band = 0;
    if (gPreview.hudShown && gPlatform->hasContext()) {
        std::vector<HudLine> lines = HudLines(CurrentHudFacts(time), HudColumns(gDisplay.displayWidth));
        DrawHud(lines, gDisplay.displayWidth, gDisplay.displayHeight);
        if (gFont.base != 0) band = HudBandHeight(lines.size());
    }
    NoteHudBand(band);
}

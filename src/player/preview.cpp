// The preview controller: the show clock paused, moved and stepped, the
// music kept in step, the show reloaded from its script, and the HUD.
#include "player/preview.h"

#include "common/warnings.h"
#include "datalib/datalib.h"
#include "gl/gl.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "platform/platform.h"
#include "player/engine_procedures.h"
#include "player/font.h"
#include "player/gl_window.h"
#include "player/hud.h"
#include "player/overlay_drawing.h"
#include "player/player.h"
#include "player/run.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/timeline.h"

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

// Watches script.txt, the loose files the show has read since the last
// call, and the music file.
void WatchShowFiles(bool startAgain)
{
    FileWatch& watch = gRun.preview.watch;
    if (watch.descriptor < 0) return;
    if (startAgain) {
        ForgetWatchedFiles(watch);
        // Even a script that comes from the archive: a loose one made now wins.
        WatchFile(watch, kScriptName);
        if (gRun.show->music->enabled)
            if (auto music = ResolveLooseName(gRun.show->music->fileName)) WatchFile(watch, *music);
    }
    for (const auto& file : TakeLooseFilesRead()) WatchFile(watch, file);
}

// Takes the warnings that came since the last frame into the HUD's last one.
void NoteNewWarnings()
{
    const std::vector<DataWarning>& data = DataWarnings();
    if (data.size() > gRun.preview.dataWarningsSeen) {
        gRun.preview.lastWarning = "WARNING: " + data.back().name + ": " + data.back().reason;
        gRun.preview.dataWarningsSeen = data.size();
    }
    const std::vector<CompilerWarning>& script = gRun.show->compiler.warnings;
    if (script.size() > gRun.preview.compilerWarningsSeen) {
        gRun.preview.lastWarning = std::string(kScriptName) + ":" + std::to_string(script.back().line) +
                               ": warning: " + script.back().message;
        gRun.preview.compilerWarningsSeen = script.size();
    }
}

void CountFrame()
{
    auto now = std::chrono::steady_clock::now();
    ++gRun.preview.fpsFrames;
    auto elapsed = now - gRun.preview.fpsCountStart;
    if (elapsed < kFpsPeriod) return;
    gRun.preview.framesPerSecond =
        static_cast<float>(gRun.preview.fpsFrames / std::chrono::duration<double>(elapsed).count());
    gRun.preview.fpsFrames = 0;
    gRun.preview.fpsCountStart = now;
}

// What the HUD reports for the frame just drawn at `time`.
HudFacts CurrentHudFacts(float time)
{
    HudFacts facts;
    facts.showTime = time;
    facts.paused = gRun.preview.paused;
    facts.partCount = static_cast<int>(gRun.show->timeline.parts.size());
    int active = gRun.show->timeline.activePart;
    if (active < facts.partCount) {
        facts.part = active;
        facts.partStart = active > 0 ? gRun.show->timeline.parts[active - 1]->end : gRun.show->timeline.firstStart;
        const Part& part = *gRun.show->timeline.parts[active];
        facts.partEnd = part.end;
        for (int i = 0; i < part.callCount; ++i) facts.calls.emplace_back(part.calls[i]->name);
    }
    facts.framesPerSecond = gRun.preview.framesPerSecond;
    facts.reloadError = gRun.preview.reloadError;
    facts.warning = gRun.preview.lastWarning;
    return facts;
}

// A reload that did not give a show: the error for the HUD, and for
// standard error unless it is there already (the compiler and BuildShow
// print their own).
void ReloadFailed(const std::string& error, bool printed, const char* outcome)
{
    if (!printed) std::fprintf(stderr, "miraveld: %s\n", error.c_str());
    std::fprintf(stderr, "miraveld: reload: %s\n", outcome);
    gRun.preview.reloadError = error;
    gRun.preview.hudShown = true;
}

// Why BuildShow failed: the compiler's report, else the timeline's.
std::string BuildError()
{
    if (!gRun.show->compiler.lastError.empty())
        return std::string(kScriptName) + ":" + std::to_string(gRun.show->compiler.lastErrorLine) + ": " + gRun.show->compiler.lastError;
    return kTimelineOverflow;
}

// Before the show is built afresh: its music stopped, its GL objects gone
// with its context (the window stays for CreateWin to reuse), the display
// and the HUD's notes at their start. BuildShow then replaces the show.
void ResetForReload()
{
    MusicStop(*gRun.show->music);
    KillFont();
    ReleaseGLContext();
    gDisplay = DisplaySettings{};
    gRun.preview.lastWarning.clear();
    gRun.preview.dataWarningsSeen = 0;
    gRun.preview.compilerWarningsSeen = 0;
    // The picture's texture went with the context; the new one starts black.
    gRun.preview.picture = FramePicture{};
    gRun.preview.hudBandRows = {};
    TakeLooseFilesRead();
}

// Before the show draws a frame: the rows that the HUD's band may still
// cover in this buffer are black again, so that a show that does not clear
// them (or draws over what it left) never meets an earlier frame's text.
void ClearEarlierHudBands()
{
    int rows = *std::max_element(gRun.preview.hudBandRows.begin(), gRun.preview.hudBandRows.end());
    if (rows > 0 && gPlatform->hasContext()) ClearTopRows(rows, gDisplay.displayWidth, gDisplay.displayHeight);
}

// After a frame: the band it got (0 for none) becomes the newest one.
void NoteHudBand(int rows)
{
    auto& bands = gRun.preview.hudBandRows;
    std::copy_backward(bands.begin(), bands.end() - 1, bands.end());
    bands.front() = rows;
}

// Runs the show's frame at the time the preview is at (the end of the show
// pauses it on its last frame), and keeps the picture.
void DrawShowFrame(float& time)
{
    time = PreviewShowTime();
    if (!gRun.show->timeline.parts.empty() && static_cast<double>(time * 100.0f) >= gRun.show->timeline.parts.back()->end) {
        PreviewSetPaused(true);
        PreviewSeekTo(PreviewLastTime());
        time = PreviewShowTime();
    }
    ClearEarlierHudBands();
    // Without parts nothing would draw over what the window last held.
    if (gRun.show->timeline.parts.empty() && gPlatform->hasContext())
        ClearTopRows(gDisplay.displayHeight, gDisplay.displayWidth, gDisplay.displayHeight);
    RunTimeline(*gRun.show, time * 100.0f);
    MusicFollow(*gRun.show->music, time);
    gRun.preview.frameDue = false;
    gRun.preview.frameDrawn = true;
    gRun.preview.shownTime = time;
    if (gPlatform->hasContext()) KeepFramePicture(gRun.preview.picture, gDisplay.displayWidth, gDisplay.displayHeight);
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
    if (gRun.show->timeline.parts.empty()) return 0.0f;
    const std::int32_t end = gRun.show->timeline.parts.back()->end;
    // Counted out as a capture counts: the timeline takes each time in
    // hundredths as the frame loop hands it over.
    float time = 0.0f;
    for (int frame = 0; frame < LatestFrame(); ++frame) {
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
    StopFileWatch(gRun.preview.watch);
    gRun.preview = PreviewState{};
    gRun.preview.fpsCountStart = std::chrono::steady_clock::now();
    if (!gRun.player.options.watch) return;
    std::string error;
    if (!StartFileWatch(gRun.preview.watch, error)) {
        std::fprintf(stderr, "miraveld: --watch: %s; reload with R\n", error.c_str());
        return;
    }
    WatchShowFiles(true);
}

void StopPreview()
{
    StopFileWatch(gRun.preview.watch);
}

float PreviewShowTime()
{
    return gRun.preview.paused ? gRun.preview.pausedTime : static_cast<float>(gRun.clock.Seconds());
}

void PreviewSetPaused(bool paused)
{
    if (paused == gRun.preview.paused) return;
    if (paused) {
        // The time of the picture on the screen, which the pause holds.
        gRun.preview.pausedTime = gRun.preview.frameDrawn ? gRun.preview.shownTime : PreviewShowTime();
        gRun.preview.paused = true;
        MusicPause(*gRun.show->music);
        return;
    }
    gRun.preview.paused = false;
    gRun.clock.Reset(gRun.preview.pausedTime);
    MusicPlayAt(*gRun.show->music, gRun.preview.pausedTime);
}

void PreviewSeekTo(double seconds)
{
    seconds = PreviewSeekTarget(seconds, 0.0, PreviewLastTime());
    if (gRun.preview.paused) {
        gRun.preview.pausedTime = static_cast<float>(seconds);
        gRun.preview.frameDue = true;
        return;
    }
    gRun.clock.Reset(seconds);
    MusicPlayAt(*gRun.show->music, seconds);
}

void PreviewStepFrames(int frames)
{
    PreviewSetPaused(true);
    gRun.preview.pausedTime = PreviewStepTarget(gRun.preview.pausedTime, frames, PreviewLastTime());
    gRun.preview.frameDue = true;
}

bool PreviewHolding()
{
    if (!gRun.preview.paused || gRun.preview.frameDue || !gRun.preview.frameDrawn) return false;
    const FramePicture& picture = gRun.preview.picture;
    return !gPlatform->hasContext() || (picture.texture && picture.width == gDisplay.displayWidth &&
                                  picture.height == gDisplay.displayHeight);
}

bool PreviewReload()
{
    const float time = PreviewShowTime();
    std::string error;
    if (!CheckScript(*gRun.show, kScriptName, error)) {
        ReloadFailed(error, true, "the show plays on as it was");
        return false;
    }
    std::string title = gPlatform->windowTitle();
    ResetForReload();
    // Whatever comes of it, the show's frame at the time is drawn anew.
    gRun.preview.frameDue = true;
    bool built = BuildShow();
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
    MusicInit(*gRun.show->music, gPlatform->openAudio, !gPlatform->headless());
    if (!gRun.preview.paused) {
        gRun.clock.Reset(time);
        MusicPlayAt(*gRun.show->music, time);
    }
    WatchShowFiles(true);
    if (!built) {
        ReloadFailed(error, printed, "the show is empty until the script is fixed and reloaded");
        return false;
    }
    gRun.preview.reloadError.clear();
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
        if (!repeat) PreviewSetPaused(!gRun.preview.paused);
        break;
    case PreviewAction::Seek: PreviewSeekTo(PreviewShowTime() + key.seconds); break;
    case PreviewAction::SeekHome: PreviewSeekTo(0.0); break;
    case PreviewAction::StepFrames: PreviewStepFrames(key.frames); break;
    case PreviewAction::Reload:
        if (!repeat) PreviewReload();
        break;
    case PreviewAction::ToggleHud:
        if (!repeat) gRun.preview.hudShown = !gRun.preview.hudShown;
        break;
    }
}

void PreviewFrame(float& time)
{
    if (FileWatchDue(gRun.preview.watch, std::chrono::steady_clock::now())) PreviewReload();
    if (PreviewHolding()) {
        // Paused: no procedure runs; the picture they drew is shown again.
        time = gRun.preview.shownTime;
        if (gPlatform->hasContext()) DrawFramePicture(gRun.preview.picture, gDisplay.displayWidth, gDisplay.displayHeight);
    } else {
        DrawShowFrame(time);
    }
    WatchShowFiles(false);
    CountFrame();
    NoteNewWarnings();
    int band = 0;
    if (gRun.preview.hudShown && gPlatform->hasContext()) {
        std::vector<HudLine> lines = HudLines(CurrentHudFacts(time), HudColumns(gDisplay.displayWidth));
        DrawHud(lines, gDisplay.displayWidth, gDisplay.displayHeight);
        if (gRun.font.base != 0) band = HudBandHeight(lines.size());
    }
    NoteHudBand(band);
}

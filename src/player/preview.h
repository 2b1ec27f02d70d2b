// The preview (--preview): the show in a window that its author drives with
// keys while editing it. Space pauses and resumes the show clock and the
// music together; Left/Right seek 5 s, Page Up/Page Down 30 s, Home goes
// back to 0; Shift+Left/Right step one frame (0.04 s, demo_clock.h) from the
// one on the screen and leave the show paused; R reloads the script; H
// shows and hides the HUD (hud.h). With --watch a change to script.txt or to
// a loose file the show read reloads it too. Escape ends, as in plain play.
//
// Paused, the show holds the picture that was on the screen: the last frame
// drawn is kept (overlay_drawing.h) and shown again with the HUD over it,
// and no procedure runs, so that effects with a history (motion blur,
// particles) stay as they were. A key that moves the time while paused, and
// a reload, draw one frame at the new time, which is then held.
//
// A reload first compiles the script in a parse-only pass that runs no
// procedure: if that fails, the old show plays on and the error is shown in
// the HUD and on standard error. Otherwise the GL context is renewed (every
// texture and list of the old show goes with it; the window stays), every
// subsystem is reset, and the script is compiled for real with its `.init`,
// whose CreateWin reuses the window; the show goes on at the time it had.
// Effects with a history (particle systems, the motion blur's previous
// frame) simply go on from the new time after a seek.
//
// The controller works on the show clock (gRun.clock), the music and the
// timeline, and needs no window: only the HUD and the context renewal are
// skipped without one. The player calls it only for --preview.
#pragma once

#include "platform/platform.h"

// What a key does in the preview.
enum class PreviewAction { None, TogglePause, Seek, SeekHome, StepFrames, Reload, ToggleHud };

struct PreviewKey {
    PreviewAction action = PreviewAction::None;
    double seconds = 0.0;  // Seek: how far (negative: back)
    int frames = 0;        // StepFrames: how many (negative: back)
};

constexpr double kPreviewShortSeek = 5.0;  // Left and Right
constexpr double kPreviewLongSeek = 30.0;  // Page Up and Page Down

// The action of the key with Windows virtual-key code `virtualKey`, with
// Shift held or not.
PreviewKey PreviewKeyFor(int virtualKey, bool shift);

// The last show time the preview draws: the time of the last capture frame
// before the end of the show's last part, so that the show pauses on the
// frame a recording would end with. 0 without parts.
float PreviewLastTime();

// Where a seek from `now` by `delta` seconds lands: between 0 and `last`.
double PreviewSeekTarget(double now, double delta, float last);

// Where a step of `frames` frames from `now` lands: the time of the frame
// nearest to `now` (the one the HUD names), moved by `frames`, between
// frame 0 and `last`.
float PreviewStepTarget(float now, int frames, float last);

// Starts the preview at the time the clock shows: playing, the HUD hidden;
// with --watch, the files the show read are watched.
void StartPreview();

// Ends the watching of files.
void StopPreview();

// The show time of the frame to draw: the clock's, or the paused time.
float PreviewShowTime();

// Pauses at the time of the frame on the screen (the music silenced) or
// resumes (clock and music go on from the paused time).
void PreviewSetPaused(bool paused);

// Moves the show to `seconds` (kept between 0 and PreviewLastTime), the
// music with it while playing.
void PreviewSeekTo(double seconds);

// Pauses, and steps the paused time by `frames` frames.
void PreviewStepFrames(int frames);

// True while the preview holds its picture: the next PreviewFrame runs no
// procedure (and the player may wait for a key meanwhile).
bool PreviewHolding();

// Reloads the show from its script (see above), keeping the show time and
// whether it is paused. False when the script failed: after the parse-only
// pass the old show is kept; after the real compile the show is empty until
// the next reload. Either way the HUD shows the error.
bool PreviewReload();

// The preview's part of an event: its keys.
void PreviewHandleEvent(const PlatformEvent& event);

// One frame of the preview at the show time it sets into `time`: a due
// --watch reload first, then the timeline and the music catching up (or,
// holding, the held picture), then the HUD. The end of the show pauses it
// on its last frame instead of ending it.
void PreviewFrame(float& time);

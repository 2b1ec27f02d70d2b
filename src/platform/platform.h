// The platform: what the window system and the devices give the player.
// The player reaches them only through the table below, so that another
// platform (a browser canvas with WebGL, its keyboard events and Web Audio)
// is one more table in this folder, and tests can put a table of their own
// (scripted events, a clock they set) in its place.
//
// One table is in use at a time (gPlatform); the desktop one, on SDL 2 and
// the loadable modules, unless something else was put there before the
// player starts. Every entry is set: a platform without a feature says so
// through the entry's failure result.
#pragma once

#include "platform/dialogs_module.h"
#include "platform/display_settings.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct AudioModule;

enum class BoxIcon { Exclamation, Information, Stop };

enum class PlatformEventKind {
    Other,      // taken from the queue, nothing for the player (mouse motion, window moves, ...)
    Quit,       // the program is asked to end (the window's close box, Ctrl+C, postQuit)
    KeyDown,
    KeyUp,
    Minimized,  // frames stop until the window is back
    Restored,   // restored, maximised or shown
};

struct PlatformEvent {
    PlatformEventKind kind = PlatformEventKind::Other;
    // KeyDown, KeyUp: the Windows virtual-key code, the numbering of the
    // show format's key table (Escape is 27); 0 for a key the table lacks.
    int key = 0;
    bool shift = false;   // KeyDown: Shift is held
    bool repeat = false;  // KeyDown: the key is held down and repeats
};

struct Platform {
    // --- rendering offscreen
    // From now on the show renders without a screen: no window shows, no
    // box or dialog appears. Call before the first window.
    void (*useOffscreen)();
    // True when the show renders offscreen: asked for, or a driver without
    // a screen chosen from outside (as the tests do).
    bool (*headless)();
    // From now on the window's GL context is OpenGL ES 3.0 (or later)
    // instead of a desktop compatibility context. Call before the first
    // window.
    void (*useGlEs)();

    // --- the window and its GL context (one window per process)
    // Opens the window (client area exactly width x height, centred; full
    // screen in that display mode when gDisplay.fullScreen is 1) with an
    // RGBA frame buffer with destination alpha, 24-bit depth and a stencil
    // buffer, double-buffered where the surface allows, and makes its GL
    // context current. A full-screen mode that the display refuses becomes
    // a window after asking (gDisplay.fullScreen then 0). True, or false
    // after a message box with nothing left open.
    bool (*openWindow)(const char* title, int width, int height);
    // Gives the open window a new GL context after releaseContext: the
    // title and client size are set as asked (never full screen). True, or
    // false after a message box with the window released.
    bool (*renewContext)(const char* title, int width, int height);
    // Deletes the GL context (every GL object goes with it) and keeps the
    // window. Safe without a context.
    void (*releaseContext)();
    // Releases context and window and restores the display mode; a failing
    // step shows a "SHUTDOWN ERROR" box and the next step still runs. Safe
    // when nothing is open.
    void (*releaseWindow)();
    bool (*hasWindow)();
    bool (*hasContext)();
    // The open window's title; empty without a window.
    std::string (*windowTitle)();
    // Shows the frame drawn (nothing on a single-buffered surface).
    void (*swapBuffers)();
    // A GL entry point of the current context by name; null when it has none.
    void* (*glProcAddress)(const char* name);
    // True when the current context offers the GL extension `name`.
    bool (*glExtensionSupported)(const char* name);
    // True when a GL context is current on this thread.
    bool (*glContextCurrent)();

    // --- events
    // Takes the next event of the queue into `event`; false when it is empty.
    bool (*pollEvent)(PlatformEvent& event);
    // Waits until an event is queued or `milliseconds` have passed; takes none.
    void (*waitEvent)(int milliseconds);
    // Queues a Quit event behind the events already queued.
    void (*postQuit)();

    // --- the clock: a monotonic high-resolution counter
    std::int64_t (*clockFrequency)();  // counts per second
    std::int64_t (*clockCount)();

    // --- the audio device
    // The audio device's table (media/audio_module.h), opened on first use;
    // null with the reason in `error`, a phrase that follows "needs".
    const AudioModule* (*openAudio)(std::string& error);

    // --- message boxes and dialogs
    // Shows `text` under `caption` and waits for OK. The box keeps the show
    // format's words; standard error gets `errorText` in their place when it
    // is given (the same words with the real file and the real reason).
    // Every message goes to standard error, prefixed with its caption; the
    // box itself only appears with a screen.
    void (*showMessage)(const char* text, const char* caption, BoxIcon icon, const std::string& errorText);
    // Asks a Yes/No question with the exclamation icon (also on standard
    // error); true for Yes. Without a screen nobody can answer: false.
    bool (*askYesNo)(const char* text, const char* caption);
    // Makes the dialogs ready to show. False when they cannot be: `missing`
    // then says what they need ("the module X beside the program: REASON",
    // a phrase that follows "needs"), or is empty when there is no display.
    bool (*openDialogs)(std::string& missing);
    // The display modes of the first display, as it reports them (one per
    // refresh rate and pixel format).
    std::vector<DisplayMode> (*displayModes)();
    // The start-up dialog after openDialogs (dialogs_module.h): true for OK
    // with `answer` filled, false for Cancel.
    bool (*askStartup)(std::span<const std::string> modes, StartupDialogAnswer& answer);
    // The "select compressor" dialog after openDialogs: the chosen
    // encoder's name, empty for Cancel.
    std::string (*askCompressor)(std::span<const CaptureEncoderInfo> encoders, const std::string& preselected);
};

// The platform in use.
extern const Platform* gPlatform;

// The desktop platform: SDL 2 for the window, GL context, events, clock and
// message boxes; the audio and dialogs modules for the sound and the dialogs.
const Platform& DesktopPlatform();

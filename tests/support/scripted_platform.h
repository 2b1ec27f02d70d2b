// The platform of the player's tests (platform/platform.h): the events are
// the ones the test queues, the clock reads the time the test sets, and the
// dialogs give the answers the test chose, so that key handling, pauses,
// seeks and Cancel are tested step by step without a screen. The window and
// its GL context are the desktop platform's (SDL's offscreen driver in the
// tests): real GL, no window on a screen.
#pragma once

#include "platform/platform.h"

#include <deque>
#include <string>

class ScriptedPlatform {
public:
    // Puts this platform in use until the object goes; the clock reads 0.
    ScriptedPlatform();
    ~ScriptedPlatform();
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

    // Queues an event behind those queued already.
    void Push(PlatformEvent event);
    void Push(PlatformEventKind kind);
    // A key pressed (virtual-key code), optionally with Shift or repeating.
    void Press(int key, bool shift = false, bool repeat = false);
    // A key pressed and released before the next step.
    void Tap(int key);
    std::size_t Queued() const;

    // The clock reads `seconds` from now on.
    void SetClock(double seconds);
    void AdvanceClock(double seconds);

    // A screen to show dialogs on: without one (the default) the platform is
    // headless, as the desktop one is in the tests.
    bool screen = false;
    // The dialogs: whether they can be shown, the start-up dialog's answer
    // (OK with `startup`, or Cancel) and the compressor dialog's choice
    // (empty: Cancel). Each shown dialog is counted.
    bool dialogsAvailable = true;
    bool startupOk = true;
    StartupDialogAnswer startup;
    std::string compressor = "mjpeg";
    int startupShown = 0, compressorShown = 0;
    // waitEvent calls, which return at once.
    int waits = 0;

private:
    const Platform* previous;
};

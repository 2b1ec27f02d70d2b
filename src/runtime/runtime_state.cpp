/*
 * Defines the one global instance of each runtime record, resets them all to their defaults, and
 * decides headless mode from the option or from SDL's video driver variable.
 */
#include "runtime/runtime_state.h"

#include <cstdlib>
#include <string_view>

DisplaySettings gDisplay;
InputState gInput;
DemoClock gClock;
PlayerState gPlayer;
FontState gFont;
PreviewState gPreview;

void ResetRuntimeState()
{
    gDisplay = DisplaySettings{};
    gInput = InputState{};
    gClock = DemoClock{};
    gPlayer = PlayerState{};
    gFont = FontState{};
    // The old watch is stopped before its record is replaced by a fresh one.
    StopFileWatch(gPreview.watch);
    gPreview = PreviewState{};
}

bool IsHeadless()
{
    if (gPlayer.options.headless) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) return false;
    std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}

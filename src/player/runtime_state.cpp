/*
 * Defines the player's global records, resets them all, and ends the run through a quit request.
 */
#include "player/runtime_state.h"

#include "script/compiler.h"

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
    // Stop watching first, because the reset replaces the watch.
    StopFileWatch(gPreview.watch);
    gPreview = PreviewState{};
}

void RequestQuit(int exitCode)
{
    gPlayer.quit = QuitRequest{true, exitCode};
    StopCompiling();
}

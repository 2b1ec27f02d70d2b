/*
 * Holds the one Run record and the two calls that reset it or end it, each first stopping what
 * that record keeps running.
 */
#include "player/run.h"

#include "datalib/datalib.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "script/compiler.h"

Run gRun;

void ResetRun()
{
    // Music stops while the show still exists, before the reset below destroys it.
    if (gRun.show && gRun.show->music) MusicStop(*gRun.show->music);
    ProfilerAbandon();
    StopFileWatch(gRun.preview.watch);
    gRun = Run{};
    gDisplay = DisplaySettings{};
    ResetDataLib();
}

void RequestQuit(int exitCode)
{
    gRun.player.quit = QuitRequest{true, exitCode};
    if (gRun.show) StopCompiling(*gRun.show);
}

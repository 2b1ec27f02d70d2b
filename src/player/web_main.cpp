// The browser's entry point: the page calls main with the player's own
// command line (web/index.html builds it: --preview for a viewer, --frames
// for a capture), and the player's frame step then runs once per animation
// frame. The page asks where the show is through the functions below, for
// its time bar, its end screen and its buttons.
#include "common/command_line.h"
#include "platform/web_platform.h"
#include "player/options.h"
#include "player/player.h"
#include "player/preview.h"
#include "player/run.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

EM_JS(void, PageEnded, (int exitCode), { Module.miraveld.ended(exitCode); });

void Step()
{
    // A paused show holding its picture draws nothing new until a key.
    if (PlayerIdle() && !WebEventsWaiting()) return;
    if (PlayerStep()) return;
    emscripten_cancel_main_loop();
    PageEnded(PlayerEnd());
}

}  // namespace

extern "C" {

// The show time of the frame on the canvas, in seconds.
EMSCRIPTEN_KEEPALIVE double miraveld_show_time()
{
    return gRun.show && gRun.player.options.preview ? static_cast<double>(gRun.preview.shownTime) : 0.0;
}

// The show clock now, in seconds (held while paused).
EMSCRIPTEN_KEEPALIVE double miraveld_clock_time()
{
    return gRun.show && gRun.player.options.preview ? static_cast<double>(PreviewShowTime()) : 0.0;
}

// The time of the show's last frame (0 before the show is built).
EMSCRIPTEN_KEEPALIVE double miraveld_last_time()
{
    return gRun.show ? static_cast<double>(PreviewLastTime()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE int miraveld_paused()
{
    return gRun.preview.paused ? 1 : 0;
}

// A key of the player pressed from the page (its buttons and taps).
EMSCRIPTEN_KEEPALIVE void miraveld_key(int virtualKey)
{
    WebPressKey(virtualKey);
}

}  // extern "C"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(args, options, error)) {
        std::fputs(UsageErrorText(PlayCommandLine(), error).c_str(), stderr);
        PageEnded(2);
        return 2;
    }
    int exitCode = 0;
    if (!PlayerStart(options, exitCode)) {
        PageEnded(exitCode);
        return exitCode;
    }
    emscripten_set_main_loop(Step, 0, false);
    return 0;
}

// The player's main loop and the keys of its window, with synthetic SDL
// events pushed into the queue of a real run (headless, on a show of
// examples/): a key pressed and released between two frames still counts.
#include "datalib/datalib.h"
#include "runtime/engine_procedures.h"
#include "runtime/player.h"
#include "runtime/runtime_state.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs the player on examples/minute (a minute of Clear) and, once it has
// drawn frames for a while, puts a press and a release of Escape into its
// event queue together, as a tap shorter than a frame arrives. The
// player's exit code, or -1 when it was still running 20 s later.
int RunWithEscapeTap(bool preview)
{
    TempDir work;
    const fs::path log = work.Path() / "log.txt";
    const fs::path folder = fs::current_path();
    ResetEngineState();
    ResetRuntimeState();
    ResetDataLib();
    // The queue outlives the player's own use of SDL, so the events can
    // wait there for it.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    PlayOptions options;
    options.showDir = std::string(MIRAVELD_SOURCE_DIR) + "/examples/minute";
    options.headless = !preview;
    options.preview = preview;
    options.noDialog = true;
    options.logFile = log.string();
    // SDL keeps its error text in storage of the thread, which only its own
    // threads free when they end: this one frees it itself.
    auto run = std::async(std::launch::async, [&] {
        const int code = RunPlayer(options);
        SDL_TLSCleanup();
        return code;
    });
    for (auto until = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < until && ReadFileText(log).find("Reseting timer") == std::string::npos;)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    SDL_Event tap[2]{};
    for (SDL_Event& event : tap) {
        event.key.keysym.sym = SDLK_ESCAPE;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    }
    tap[0].type = SDL_KEYDOWN;
    tap[0].key.state = SDL_PRESSED;
    tap[1].type = SDL_KEYUP;
    tap[1].key.state = SDL_RELEASED;
    EXPECT_EQ(SDL_PeepEvents(tap, 2, SDL_ADDEVENT, 0, 0), 2) << SDL_GetError();
    int code = -1;
    if (run.wait_for(20s) == std::future_status::ready) {
        code = run.get();
    } else {
        // The tap was lost: end the run as the window's close button would.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        run.wait();
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    fs::current_path(folder);
    ResetEngineState();
    ResetRuntimeState();
    return code;
}

TEST(PlayerKeys, AnEscapeTapBetweenTwoFramesEndsTheShow)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "play");
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunWithEscapeTap(preview), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    }
}

}  // namespace

#include "runtime/runtime_state.h"

#include <cstdlib>
#include <string_view>

RuntimeState gRuntime;

void ResetRuntimeState()
{
    gRuntime = RuntimeState{};
}

bool IsHeadless()
{
    if (gRuntime.options.headless) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) return false;
    std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}

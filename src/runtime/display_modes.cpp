// The mode list of the start-up dialog, from SDL's display modes. SDL
// reports a mode once per refresh rate and pixel format; the list keeps one
// entry per size and depth.
#include "runtime/startup_dialog.h"

#include <SDL.h>

#include <algorithm>

std::vector<DisplayMode> FilterDisplayModes(std::span<const DisplayMode> reported)
{
    std::vector<DisplayMode> list;
    for (const DisplayMode& mode : reported) {
        if (list.size() >= kMaxDisplayModes) break;
        if (std::find(list.begin(), list.end(), mode) != list.end()) continue;
        // Palette modes and modes smaller than the show are never offered.
        if (mode.width >= 640 && mode.height >= 480 && mode.bitsPerPixel > 8) list.push_back(mode);
    }
    return list;
}

void EnumerateModes()
{
    gDisplay.modeList.clear();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    std::vector<DisplayMode> reported;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
        reported.push_back(DisplayMode{mode.w, mode.h, static_cast<std::int32_t>(SDL_BITSPERPIXEL(mode.format))});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gDisplay.modeList = FilterDisplayModes(reported);
}

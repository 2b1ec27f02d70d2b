// SDL's events as the player sees them (platform.h). Keys are given by
// Windows virtual-key code, the numbering the show format's key table uses
// (Escape is 27).
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <cstdint>

// Maps SDL keycodes to Windows virtual-key codes, first by range and then one by one. Letters
// become upper case: SDLK_c gives 'A' + 2 = 'C'. Any key not listed gives 0.
int VirtualKeyOf(int key)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return key;  // '0'..'9' are their own codes
    // F1 to F12 map to 0x70 to 0x7B; F5 gives 0x70 + 4 = 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    // Keypad 1 to 9 map to 0x61 to 0x69. Keypad 0 follows keypad 9 in SDL's numbering, so it falls
    // outside this range and is handled below as 0x60.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    // Both Enter keys give one code, just as the left and right modifiers below share theirs.
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    default: return 0;
    }
}

namespace {

// Full screen keeps the hidden cursor pinned in the window; the warp's own
// motion event then matches the stored position.
void FollowMouse(const SDL_MouseMotionEvent& motion)
{
    // Each coordinate is cut to 16 bits before the comparison, so a position of -1 becomes 65535.
    float x = static_cast<float>(static_cast<std::uint16_t>(motion.x));
    float y = static_cast<float>(static_cast<std::uint16_t>(motion.y));
    // An unchanged position does nothing; this is how the warp's own motion event, which lands on
    // the stored point, is ignored.
    if (x == gSdlWindow.lastMouseX && y == gSdlWindow.lastMouseY) return;
    if (gDisplay.fullScreen) {
        // Warps to the fixed point (320, 200) whatever the window's size, and stores that point as
        // the last position.
        if (gSdlWindow.window) SDL_WarpMouseInWindow(gSdlWindow.window, 320, 200);
        gSdlWindow.lastMouseX = 320.0f;
        gSdlWindow.lastMouseY = 200.0f;
    } else {
        gSdlWindow.lastMouseX = x;
        gSdlWindow.lastMouseY = y;
    }
}

}  // namespace

PlatformEvent TranslateSdlEvent(const SDL_Event& event)
{
    PlatformEvent out;
    switch (event.type) {
    case SDL_QUIT: out.kind = PlatformEventKind::Quit; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: out.kind = PlatformEventKind::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: out.kind = PlatformEventKind::Restored; break;
        // The close box ends the program once the events before it are handled.
        case SDL_WINDOWEVENT_CLOSE: SdlPostQuit(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key events always get a kind, even when key is 0 for an unmapped key.
        out.kind = event.type == SDL_KEYDOWN ? PlatformEventKind::KeyDown : PlatformEventKind::KeyUp;
        out.key = VirtualKeyOf(event.key.keysym.sym);
        // Either Shift key counts.
        out.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        out.repeat = event.key.repeat != 0;
        break;
    // Mouse motion only updates the pinned position; the event still comes back as Other.
    case SDL_MOUSEMOTION: FollowMouse(event.motion); break;
    default: break;
    }
    return out;
}

bool SdlPollEvent(PlatformEvent& event)
{
    SDL_Event sdl;
    // An empty queue leaves event untouched.
    if (!SDL_PollEvent(&sdl)) return false;
    event = TranslateSdlEvent(sdl);
    return true;
}

void SdlWaitEvent(int milliseconds)
{
    // With a null event SDL waits without removing anything, so the next pollEvent still gets the
    // event that ended the wait.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void SdlPostQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit goes behind the events already queued; a failed push is not reported.
    SDL_PushEvent(&quit);
}

// The window procedure: SDL events of the show window turned into the show's
// input state. Keys are kept by Windows virtual-key code, the numbering the
// show format's key table uses (Escape is 27).
#include "runtime/gl_window.h"

#include "runtime/runtime_state.h"

#include <SDL.h>

#include <cstdint>

int VirtualKeyOf(int key)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return key;  // '0'..'9' are their own codes
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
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

void HandleWindowEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // Frames stop while the window is minimised and resume when it is back.
        case SDL_WINDOWEVENT_MINIMIZED: gInput.appActive = false; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: gInput.appActive = true; break;
        case SDL_WINDOWEVENT_CLOSE: {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            break;
        }
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = VirtualKeyOf(event.key.keysym.sym);
        if (vk <= 0) break;
        gInput.keyState[vk] = event.type == SDL_KEYDOWN ? 1 : 0;
        if (event.type == SDL_KEYDOWN) gInput.keyPressed[vk] = 1;
        break;
    }
    case SDL_MOUSEMOTION: {
        // Full screen keeps the hidden cursor pinned in the window; the warp's
        // own motion event then matches the stored position.
        float x = static_cast<float>(static_cast<std::uint16_t>(event.motion.x));
        float y = static_cast<float>(static_cast<std::uint16_t>(event.motion.y));
        if (x == gWindow.lastMouseX && y == gWindow.lastMouseY) break;
        if (gDisplay.fullScreen) {
            if (gWindow.window) SDL_WarpMouseInWindow(gWindow.window, 320, 200);
            gWindow.lastMouseX = 320.0f;
            gWindow.lastMouseY = 200.0f;
        } else {
            gWindow.lastMouseX = x;
            gWindow.lastMouseY = y;
        }
        break;
    }
    default: break;
    }
}

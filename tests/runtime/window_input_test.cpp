// The window procedure's effects on the show's input state.
#include "runtime/gl_window.h"
#include "runtime/runtime_state.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Each SDL key code must give the virtual-key number listed beside it, and a key outside the
// table, here volume up, must give 0; the key's name is printed on failure.
TEST(WindowInput, VirtualKeyCodes)
{
    struct Case {
        SDL_Keycode key;
        int vk;
    };
    for (Case c : {Case{SDLK_ESCAPE, 27}, Case{SDLK_a, 'A'}, Case{SDLK_z, 'Z'}, Case{SDLK_0, '0'},
                   Case{SDLK_9, '9'}, Case{SDLK_SPACE, 0x20}, Case{SDLK_RETURN, 0x0D}, Case{SDLK_F1, 0x70},
                   Case{SDLK_F12, 0x7B}, Case{SDLK_LEFT, 0x25}, Case{SDLK_DOWN, 0x28}, Case{SDLK_KP_0, 0x60},
                   Case{SDLK_KP_9, 0x69}, Case{SDLK_RSHIFT, 0x10}, Case{SDLK_VOLUMEUP, 0}})
        EXPECT_EQ(VirtualKeyOf(c.key), c.vk) << SDL_GetKeyName(c.key);
}

// Builds a zeroed event that carries only a type and a key symbol, which is all the key path of
// HandleWindowEvent reads in these tests.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A key down sets keyState at the key's virtual number (27 for Escape) and a key up clears it;
// minimising clears appActive and restoring sets it again.
TEST(WindowInput, KeysMinimiseAndClose)
{
    ResetRuntimeState();
    HandleWindowEvent(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_EQ(gInput.keyState[27], 1);
    HandleWindowEvent(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_EQ(gInput.keyState[27], 0);

    HandleWindowEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(gInput.appActive);
    HandleWindowEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(gInput.appActive);

    // The events subsystem must be running and its queue empty, so that the one event polled
    // afterwards is the SDL_QUIT posted in answer to the close request.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    HandleWindowEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event posted{};
    ASSERT_EQ(SDL_PollEvent(&posted), 1);
    EXPECT_EQ(posted.type, SDL_QUIT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(WindowInput, MousePositionWindowedAndPinnedInFullScreen)
{
    ResetRuntimeState();
    gDisplay.fullScreen = 0;
    HandleWindowEvent(Motion(17, 33));
    EXPECT_EQ(gWindow.lastMouseX, 17.0f);
    EXPECT_EQ(gWindow.lastMouseY, 33.0f);

    // In full screen the reported position is not stored: the mouse reads (320, 200) whatever the
    // motion says, and the last line zeroes it for the tests that follow.
    gDisplay.fullScreen = 1;
    HandleWindowEvent(Motion(100, 5));
    EXPECT_EQ(gWindow.lastMouseX, 320.0f);
    EXPECT_EQ(gWindow.lastMouseY, 200.0f);
    gWindow.lastMouseX = gWindow.lastMouseY = 0.0f;
}

}  // namespace

// The desktop platform's events: SDL's keys as virtual-key codes, what each
// event is for the player, the close box's quit, and the mouse pinned in a
// full-screen window.
#include "platform/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Each row pairs an SDL keycode with the number VirtualKeyOf must give. Letters and digits give
// their upper-case character codes, F1 to F12 give 0x70 to 0x7B, keypad 0 to 9 give 0x60 to 0x69,
// the arrows sit at 0x25 to 0x28, and right shift shares 0x10 with shift. A key with no code, like
// volume up, gives 0.
TEST(SdlEvents, VirtualKeyCodes)
{
    struct Case {
        SDL_Keycode key;
        int vk;
    };
    // The failure message carries SDL's name for the key, so a bad row identifies itself.
    for (Case c : {Case{SDLK_ESCAPE, 27}, Case{SDLK_a, 'A'}, Case{SDLK_z, 'Z'}, Case{SDLK_0, '0'},
                   Case{SDLK_9, '9'}, Case{SDLK_SPACE, 0x20}, Case{SDLK_RETURN, 0x0D}, Case{SDLK_F1, 0x70},
                   Case{SDLK_F12, 0x7B}, Case{SDLK_LEFT, 0x25}, Case{SDLK_DOWN, 0x28}, Case{SDLK_KP_0, 0x60},
                   Case{SDLK_KP_9, 0x69}, Case{SDLK_RSHIFT, 0x10}, Case{SDLK_VOLUMEUP, 0}})
        EXPECT_EQ(VirtualKeyOf(c.key), c.vk) << SDL_GetKeyName(c.key);
}

// Builds a zeroed key event with just the keycode, modifiers and repeat count set. By default it
// has no modifiers and is not a repeat.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    // Value-initialised, so every field not set below reads as zero.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Only the absolute position is set; relative motion and button state stay zero.
SDL_Event Motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

TEST(SdlEvents, KeysMinimiseAndClose)
{
    struct Case {
        SDL_Event event;
        PlatformEventKind kind;
        int key;
        bool shift, repeat;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Left shift alone sets shift, and a non-zero SDL repeat count becomes repeat true. A window
    // being shown counts as restored, while a window move is Other.
    const Case cases[] = {
        {KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), PlatformEventKind::KeyDown, 27, false, false},
        {KeyEvent(SDL_KEYUP, SDLK_ESCAPE), PlatformEventKind::KeyUp, 27, false, false},
        {KeyEvent(SDL_KEYDOWN, SDLK_RIGHT, KMOD_LSHIFT, 1), PlatformEventKind::KeyDown, 0x27, true, true},
        {KeyEvent(SDL_KEYDOWN, SDLK_VOLUMEUP), PlatformEventKind::KeyDown, 0, false, false},
        {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), PlatformEventKind::Minimized, 0, false, false},
        {WindowEvent(SDL_WINDOWEVENT_RESTORED), PlatformEventKind::Restored, 0, false, false},
        {WindowEvent(SDL_WINDOWEVENT_SHOWN), PlatformEventKind::Restored, 0, false, false},
        {WindowEvent(SDL_WINDOWEVENT_MOVED), PlatformEventKind::Other, 0, false, false},
        {quit, PlatformEventKind::Quit, 0, false, false},
    };
    for (const Case& c : cases) {
        // The trace shows only the SDL event type, so the four window cases all report the same
        // number.
        SCOPED_TRACE(c.event.type);
        PlatformEvent event = TranslateSdlEvent(c.event);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.key, c.key);
        EXPECT_EQ(event.shift, c.shift);
        EXPECT_EQ(event.repeat, c.repeat);
    }

    // The close box ends the program behind the events queued before it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    // Empties the queue so the only event polled below is the one the close produces.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The close itself translates to Other; its quit reaches the player as a separate SDL_QUIT
    // event posted to the queue.
    EXPECT_EQ(TranslateSdlEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE)).kind, PlatformEventKind::Other);
    PlatformEvent posted;
    ASSERT_TRUE(SdlPollEvent(posted));
    EXPECT_EQ(posted.kind, PlatformEventKind::Quit);
    // Exactly one quit is posted for one close.
    EXPECT_FALSE(SdlPollEvent(posted));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SdlEvents, MousePositionWindowedAndPinnedInFullScreen)
{
    // Starts from default display settings so an earlier test's full-screen flag cannot leak in.
    gDisplay = DisplaySettings{};
    gDisplay.fullScreen = 0;
    // Motion is not an event for the player, but its position is kept in gSdlWindow as floats.
    EXPECT_EQ(TranslateSdlEvent(Motion(17, 33)).kind, PlatformEventKind::Other);
    EXPECT_EQ(gSdlWindow.lastMouseX, 17.0f);
    EXPECT_EQ(gSdlWindow.lastMouseY, 33.0f);

    // In full screen the reported position is ignored; the mouse is pinned at (320, 200) whatever
    // the motion says.
    gDisplay.fullScreen = 1;
    TranslateSdlEvent(Motion(100, 5));
    EXPECT_EQ(gSdlWindow.lastMouseX, 320.0f);
    EXPECT_EQ(gSdlWindow.lastMouseY, 200.0f);
    // Puts the shared globals back so later tests see a fresh mouse and display.
    gSdlWindow.lastMouseX = gSdlWindow.lastMouseY = 0.0f;
    gDisplay = DisplaySettings{};
}

}  // namespace

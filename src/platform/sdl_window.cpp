// The show window on SDL 2: creation in the show format's order and with its
// messages, the GL context, and release. SDL has no window class; the video
// subsystem stands in for it (initialised on creation, shut down on release).
#include "platform/sdl_platform.h"

#include "common/log.h"

#include <SDL.h>

#include <cstring>
#include <string>

SdlWindowState gSdlWindow;

namespace {

constexpr const char* kErrorCaption = "ERROR";
constexpr const char* kShutdownCaption = "SHUTDOWN ERROR";

// SDL's reason for the failure just met, logged as the log has always had
// it and returned for standard error.
std::string LoggedSdlReason()
{
    Log() << "SDL: " << SDL_GetError() << "\n";
    return std::string("SDL: ") + SDL_GetError();
}

// The box keeps the show format's words; standard error adds the reason.
void ShowFailure(const char* message, const char* caption, BoxIcon icon, const std::string& reason)
{
    SdlShowMessage(message, caption, icon, std::string(message) + " (" + reason + ")");
}

// A failed step: everything is released first, then the message is shown.
bool CreationFailed(const char* message, const std::string& reason)
{
    SdlReleaseWindow();
    ShowFailure(message, kErrorCaption, BoxIcon::Exclamation, reason);
    return false;
}

// SDL sizes are minimums: 8 bits a channel, with destination alpha for the
// blur effects; 8 stencil bits for the shadow volumes' counting.
void RequestPixelFormat()
{
    if (gSdlGlEs) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// False when SDL found no display and fell back to a driver without a screen.
bool HasScreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// SDL does not report a refused mode change: it falls back to the closest
// mode it has. The change worked when the mode in force has the size asked for.
bool FullScreenModeInForce(int width, int height)
{
    int display = SDL_GetWindowDisplayIndex(gSdlWindow.window);
    SDL_DisplayMode current{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    return current.w == width && current.h == height;
}

// The window's GL context, made current, and the window raised. 1, or 0
// after releasing everything and showing the failure.
bool CreateGLContext()
{
    gSdlWindow.glContext = SDL_GL_CreateContext(gSdlWindow.window);
    if (!gSdlWindow.glContext) return CreationFailed("Can't Create A GL Rendering Context.", LoggedSdlReason());
    if (SDL_GL_MakeCurrent(gSdlWindow.window, gSdlWindow.glContext) != 0)
        return CreationFailed("Can't Activate The GL Rendering Context.", std::string("SDL: ") + SDL_GetError());
    SDL_RaiseWindow(gSdlWindow.window);
    return true;
}

}  // namespace

bool SdlOpenWindow(const char* title, int width, int height)
{
    std::string refused;
    if (gSdlWindow.videoStarted) {
        refused = "the show's window was already created";
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        refused = LoggedSdlReason();
    } else if (!SdlHeadless() && !HasScreen()) {
        // SDL falls back to its offscreen driver when it finds no display;
        // an invisible show is only played when asked for.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        refused = "no display to open the window on; --headless plays without one";
    }
    if (!refused.empty()) {
        ShowFailure("Failed To Register The Window Class.", kErrorCaption, BoxIcon::Exclamation, refused);
        return false;
    }
    gSdlWindow.videoStarted = true;
    // The show never lets the screen saver or monitor power-down start.
    SDL_DisableScreenSaver();
    RequestPixelFormat();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (gDisplay.fullScreen) flags |= SDL_WINDOW_FULLSCREEN;
    gSdlWindow.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!gSdlWindow.window) return CreationFailed("Window Creation Error.", LoggedSdlReason());
    if (gDisplay.fullScreen) {
        SDL_DisplayMode wanted{};  // format 0: the desktop's pixel format
        wanted.w = width;
        wanted.h = height;
        SDL_SetWindowDisplayMode(gSdlWindow.window, &wanted);
    }
    SDL_ShowWindow(gSdlWindow.window);
    SDL_RaiseWindow(gSdlWindow.window);

    if (gDisplay.fullScreen && !FullScreenModeInForce(width, height)) {
        if (!SdlAskYesNo("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
                         "")) {
            SdlReleaseWindow();
            return false;
        }
        SDL_SetWindowFullscreen(gSdlWindow.window, 0);
        gDisplay.fullScreen = 0;
        SDL_SetWindowSize(gSdlWindow.window, width, height);
        SDL_SetWindowPosition(gSdlWindow.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (gDisplay.fullScreen) SDL_ShowCursor(SDL_DISABLE);
    return CreateGLContext();
}

bool SdlRenewContext(const char* title, int width, int height)
{
    SDL_SetWindowTitle(gSdlWindow.window, title);
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(gSdlWindow.window, &shownWidth, &shownHeight);
    if (shownWidth != width || shownHeight != height) {
        SDL_SetWindowSize(gSdlWindow.window, width, height);
        SDL_SetWindowPosition(gSdlWindow.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    return CreateGLContext();
}

void SdlReleaseContext()
{
    if (!gSdlWindow.glContext) return;
    if (SDL_GL_MakeCurrent(gSdlWindow.window, nullptr) != 0)
        ShowFailure("Release Of DC And RC Failed.", kShutdownCaption, BoxIcon::Information,
                    std::string("SDL: ") + SDL_GetError());
    SDL_GL_DeleteContext(gSdlWindow.glContext);
    gSdlWindow.glContext = nullptr;
}

void SdlReleaseWindow()
{
    if (gDisplay.fullScreen && gSdlWindow.window) {
        SDL_SetWindowFullscreen(gSdlWindow.window, 0);  // restores the desktop mode
        SDL_ShowCursor(SDL_ENABLE);
    }
    SdlReleaseContext();
    if (gSdlWindow.window) {
        SDL_DestroyWindow(gSdlWindow.window);
        gSdlWindow.window = nullptr;
    }
    if (gSdlWindow.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gSdlWindow.videoStarted = false;
    }
}

void SdlSwapBuffers()
{
    if (gSdlWindow.window) SDL_GL_SwapWindow(gSdlWindow.window);
}

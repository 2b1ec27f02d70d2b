// The show window on SDL 2: creation in the show format's order and with its
// messages, the start-up GL state, and release. SDL has no window class; the
// video subsystem stands in for it (initialised on creation, shut down on
// release).
#include "runtime/gl_window.h"

#include "common/log.h"
#include "render/gl_extensions.h"
#include "runtime/message_box.h"
#include "runtime/runtime_state.h"

#include <GL/glu.h>
#include <SDL.h>

#include <cstring>
#include <string>

WindowState gWindow;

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
    ShowMessageBox(message, caption, icon, std::string(message) + " (" + reason + ")");
}

// A failed step: everything is released first, then the message is shown.
int CreationFailed(const char* message, const std::string& reason)
{
    ReleaseGLWindow();
    ShowFailure(message, kErrorCaption, BoxIcon::Exclamation, reason);
    return 0;
}

// SDL sizes are minimums: 8 bits a channel, with destination alpha for the
// blur effects; 8 stencil bits for the shadow volumes' counting.
void RequestPixelFormat()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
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
    int display = SDL_GetWindowDisplayIndex(gWindow.window);
    SDL_DisplayMode current{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    return current.w == width && current.h == height;
}

// The window's GL context, made current, with the start-up GL state for a
// client area of width x height. 1, or 0 after releasing everything and
// showing the failure.
int CreateGLContext(int width, int height)
{
    gWindow.glContext = SDL_GL_CreateContext(gWindow.window);
    if (!gWindow.glContext) return CreationFailed("Can't Create A GL Rendering Context.", LoggedSdlReason());
    if (SDL_GL_MakeCurrent(gWindow.window, gWindow.glContext) != 0)
        return CreationFailed("Can't Activate The GL Rendering Context.", std::string("SDL: ") + SDL_GetError());

    SDL_RaiseWindow(gWindow.window);
    ResizeGL(width, height);
    if (!InitGL()) return CreationFailed("Initialization Failed.", "the OpenGL driver offers no multitexturing");
    return 1;
}

}  // namespace

int CreateGLWindow(const char* title, int width, int height, int depth, bool fullScreen)
{
    (void)depth;  // every depth gets 8-bit channels (see RequestPixelFormat)
    // A window kept without its context is a preview reloading its show.
    if (gWindow.window && !gWindow.glContext) return RenewGLContext(title, width, height);
    // A preview plays in a window, whatever the script asks for.
    gDisplay.fullScreen = fullScreen && !IsHeadless() && !gPlayer.options.preview ? 1 : 0;

    std::string refused;
    if (gWindow.classRegistered) {
        refused = "the show's window was already created";
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        refused = LoggedSdlReason();
    } else if (!IsHeadless() && !HasScreen()) {
        // SDL falls back to its offscreen driver when it finds no display;
        // an invisible show is only played when asked for.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        refused = "no display to open the window on; --headless plays without one";
    }
    if (!refused.empty()) {
        ShowFailure("Failed To Register The Window Class.", kErrorCaption, BoxIcon::Exclamation, refused);
        return 0;
    }
    gWindow.classRegistered = true;
    // The show never lets the screen saver or monitor power-down start.
    SDL_DisableScreenSaver();
    RequestPixelFormat();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (gDisplay.fullScreen) flags |= SDL_WINDOW_FULLSCREEN;
    gWindow.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!gWindow.window) return CreationFailed("Window Creation Error.", LoggedSdlReason());
    if (gDisplay.fullScreen) {
        SDL_DisplayMode wanted{};  // format 0: the desktop's pixel format
        wanted.w = width;
        wanted.h = height;
        SDL_SetWindowDisplayMode(gWindow.window, &wanted);
    }
    SDL_ShowWindow(gWindow.window);
    SDL_RaiseWindow(gWindow.window);

    if (gDisplay.fullScreen && !FullScreenModeInForce(width, height)) {
        if (!AskYesNo("The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
                      "")) {
            ReleaseGLWindow();
            return 0;
        }
        SDL_SetWindowFullscreen(gWindow.window, 0);
        gDisplay.fullScreen = 0;
        SDL_SetWindowSize(gWindow.window, width, height);
        SDL_SetWindowPosition(gWindow.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (gDisplay.fullScreen) SDL_ShowCursor(SDL_DISABLE);
    return CreateGLContext(width, height);
}

int RenewGLContext(const char* title, int width, int height)
{
    gDisplay.fullScreen = 0;
    SDL_SetWindowTitle(gWindow.window, title);
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(gWindow.window, &shownWidth, &shownHeight);
    if (shownWidth != width || shownHeight != height) {
        SDL_SetWindowSize(gWindow.window, width, height);
        SDL_SetWindowPosition(gWindow.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    return CreateGLContext(width, height);
}

void ReleaseGLContext()
{
    if (gWindow.glContext) {
        if (SDL_GL_MakeCurrent(gWindow.window, nullptr) != 0)
            ShowFailure("Release Of DC And RC Failed.", kShutdownCaption, BoxIcon::Information,
                        std::string("SDL: ") + SDL_GetError());
        SDL_GL_DeleteContext(gWindow.glContext);
        gWindow.glContext = nullptr;
    }
    ResetGLExtensions();
}

void ResizeGL(int width, int height)
{
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), 0.01f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

int InitGL()
{
    if (!LoadMultitexture(SDL_GL_GetProcAddress)) {
        Log() << "ERROR : Multitexturing NOT suported\n";
        return 0;
    }
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(0.1f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Only fully opaque fragments are drawn until a procedure changes this.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_EQUAL, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    // Every buffer of the swap chain starts black.
    for (int i = 0; i < 3; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        SwapWindowBuffers();
    }
    // The letterbox: the show draws into the middle three quarters; the bars
    // of one eighth at top and bottom stay black (only Clear reaches them).
    glScissor(0, gDisplay.displayHeight / 8, gDisplay.displayWidth, gDisplay.displayHeight * 3 / 4);
    return 1;
}

void ReleaseGLWindow()
{
    if (gDisplay.fullScreen && gWindow.window) {
        SDL_SetWindowFullscreen(gWindow.window, 0);  // restores the desktop mode
        SDL_ShowCursor(SDL_ENABLE);
    }
    ReleaseGLContext();
    if (gWindow.window) {
        SDL_DestroyWindow(gWindow.window);
        gWindow.window = nullptr;
    }
    if (gWindow.classRegistered) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gWindow.classRegistered = false;
    }
    ResetGLExtensions();
}

void SwapWindowBuffers()
{
    if (gWindow.window) SDL_GL_SwapWindow(gWindow.window);
}

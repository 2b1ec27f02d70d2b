/*
 * Makes a hidden SDL window with a GL context of the chosen profile and starts the GL layer on it.
 * Any failing step stores an error, undoes the steps before it and leaves `context` null, which is
 * what Ok reports. The destructor undoes only what the constructor kept.
 */
#include "support/gl_context.h"

#include "gl/gl.h"

#include <SDL.h>
#include <cstdlib>
#include <string_view>

bool GLRequired()
{
    const char* value = std::getenv("MIRAVELD_REQUIRE_GL");
    // An unset variable, an empty value and "0" all mean GL is not required.
    return value && *value && std::string_view(value) != "0";
}

TestGLProfile DefaultTestGLProfile()
{
    const char* value = std::getenv("MIRAVELD_TEST_GL");
    // Any value other than exactly "es" selects the desktop profile.
    return value && std::string_view(value) == "es" ? TestGLProfile::Es : TestGLProfile::Desktop;
}

TestGLContext::TestGLContext(int w, int h, TestGLProfile profile) : width(w), height(h)
{
    // Tests never open a window on screen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return;
    }
    if (profile == TestGLProfile::Es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        // SDL's own defaults, in case an ES context was asked for before.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    // These attributes are set before the window is made, because SDL applies them when it creates
    // the window: 8 bits per colour channel, 24-bit depth and 8-bit stencil.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    // The context is made current first so that the GL layer starts on it. `error` is handed to
    // the layer to receive its message.
    if (!gl::Init(profile == TestGLProfile::Es ? gl::Backend::Es : gl::Backend::Desktop, SDL_GL_GetProcAddress,
                  error)) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

TestGLContext::~TestGLContext()
{
    // The layer is shut down only when a context survived; the constructor clears `context`
    // whenever gl::Init fails.
    if (context) gl::Shutdown();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // After a failure the constructor has already quit the video subsystem and cleared both
    // handles. So the subsystem is quit here only when construction fully succeeded.
    if (window || context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

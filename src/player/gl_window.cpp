// The show window: the platform's window and context with the show's
// start-up GL state, in the show format's order and with its messages.
#include "player/gl_window.h"

#include "common/log.h"
#include "gl/gl.h"
#include "platform/platform.h"
#include "player/run.h"

#include <string>

namespace {

// The start-up GL state for a client area of width x height in the context
// just made current. 1, or 0 after releasing everything and showing why.
bool StartGL(int width, int height)
{
    std::string reason;
    if (!StartGLLayer(reason)) {
        ReleaseGLWindow();
        const char* message = "Initialization Failed.";
        gPlatform->showMessage(message, "ERROR", BoxIcon::Exclamation, std::string(message) + " (" + reason + ")");
        return false;
    }
    ResizeGL(width, height);
    InitGL();
    return true;
}

}  // namespace

bool CreateGLWindow(const char* title, int width, int height, int depth, bool fullScreen)
{
    (void)depth;  // every depth gets 8-bit channels
    // A window kept without its context is a preview reloading its show.
    if (gPlatform->hasWindow() && !gPlatform->hasContext()) return RenewGLContext(title, width, height);
    // A preview plays in a window, whatever the script asks for.
    gDisplay.fullScreen = fullScreen && !gPlatform->headless() && !gRun.player.options.preview ? 1 : 0;
    if (!gPlatform->openWindow(title, width, height)) return false;
    return StartGL(width, height);
}

bool RenewGLContext(const char* title, int width, int height)
{
    gDisplay.fullScreen = 0;
    if (!gPlatform->renewContext(title, width, height)) return false;
    return StartGL(width, height);
}

void ReleaseGLContext()
{
    gl::Shutdown();
    gPlatform->releaseContext();
}

void ResizeGL(int width, int height)
{
    if (height == 0) height = 1;
    gl::Viewport(0, 0, width, height);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), 0.01f, 100.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
}

bool StartGLLayer(std::string& reason)
{
    if (gRun.player.options.glEs) {
        if (gl::Init(gl::Backend::Es, gPlatform->glProcAddress, reason)) return true;
        reason = "OpenGL ES: " + reason;
        return false;
    }
    if (gl::Init(gl::Backend::Desktop, gPlatform->glProcAddress, reason) && gl::HasMultitexture()) return true;
    Log() << "ERROR : Multitexturing NOT suported\n";
    reason = "the OpenGL driver offers no multitexturing";
    return false;
}

void InitGL()
{
    gl::Enable(GL_TEXTURE_2D);
    gl::ShadeModel(GL_SMOOTH);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::ClearDepth(0.1f);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Only fully opaque fragments are drawn until a procedure changes this.
    gl::Enable(GL_ALPHA_TEST);
    gl::AlphaFunc(GL_EQUAL, 1.0f);
    gl::Enable(GL_SCISSOR_TEST);
    // Every buffer of the swap chain starts black.
    for (int i = 0; i < 3; ++i) {
        gl::Clear(GL_COLOR_BUFFER_BIT);
        SwapWindowBuffers();
    }
    // The letterbox: the show draws into the middle three quarters; the bars
    // of one eighth at top and bottom stay black (only Clear reaches them).
    gl::Scissor(0, gDisplay.displayHeight / 8, gDisplay.displayWidth, gDisplay.displayHeight * 3 / 4);
}

void ReleaseGLWindow()
{
    gl::Shutdown();
    gPlatform->releaseWindow();
}

void SwapWindowBuffers()
{
    // The GL layer may still hold the frame's last triangles.
    gl::Flush();
    gPlatform->swapBuffers();
}

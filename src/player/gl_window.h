// The show window and its GL context, through the platform (platform.h):
// created by the script's CreateWin during `.init`, released at shutdown.
// The platform opens the window and its context; this layer adds the
// start-up GL state the show expects and keeps the GL entry points in step
// with the context.
#pragma once

#include <string>

// Opens the window (client area exactly width x height, centred; or full
// screen in that display mode) with an RGBA, double-buffered frame buffer
// with destination alpha, 24-bit depth and a stencil buffer, makes its GL
// context current and sets the start-up GL state. True, or false after a
// message box (nothing is left open then). Headless, and in a preview, full
// screen is ignored.
[[nodiscard]] bool CreateGLWindow(const char* title, int width, int height, int depth, bool fullScreen);

// Gives the open window a new GL context after ReleaseGLContext: the title
// and client size are set as asked (full screen is not), then the context
// is made as CreateGLWindow makes it. CreateGLWindow does this itself when
// the window is open without a context, so a preview's reloaded script
// that calls CreateWin reuses its window. True, or false as CreateGLWindow fails
// (the window is released then).
[[nodiscard]] bool RenewGLContext(const char* title, int width, int height);

// Deletes the GL context and keeps the window: every GL object (textures,
// display lists) and all GL state go with it. Safe without a context.
void ReleaseGLContext();

// Makes the GL layer draw in the context current now, on the backend the
// command line chose (--gl). False with the reason when the context cannot
// serve it: no GL_ARB_multitexture on desktop GL, an entry point or a
// buffer missing on OpenGL ES.
[[nodiscard]] bool StartGLLayer(std::string& reason);

// The start-up GL state, the three black frames and the letterbox scissor
// band of displayWidth x displayHeight, once StartGLLayer succeeded.
void InitGL();

// Viewport and a 45 degree perspective for width x height (height 0 counts as 1).
void ResizeGL(int width, int height);

// Releases context and window and restores the display mode; a failing step
// shows a "SHUTDOWN ERROR" box and the next step still runs. Safe to call
// when nothing is open.
void ReleaseGLWindow();

// Shows the frame drawn (does nothing on the single-buffered offscreen surface).
void SwapWindowBuffers();

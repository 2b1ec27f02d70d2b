// A real OpenGL context for tests, made with SDL's offscreen driver (Mesa's
// llvmpipe through EGL): no display needed. The surface is single-buffered,
// so tests read back what they draw from the buffer they draw into.
#pragma once

#include <string>

struct SDL_Window;

// Desktop: a compatibility context, as the engine's window makes. Es: an
// OpenGL ES 3.0 context (llvmpipe answers "OpenGL ES 3.2 Mesa").
enum class TestGLProfile { Desktop, Es };

// The profile the environment asks the tests to draw on: Es when
// MIRAVELD_TEST_GL=es (the test programs run once on each), else Desktop.
TestGLProfile DefaultTestGLProfile();

// The context is current once made, with the GL layer drawing in it on
// the profile's backend; the layer is shut down with it.
class TestGLContext {
public:
    TestGLContext(int width = 64, int height = 64, TestGLProfile profile = DefaultTestGLProfile());
    ~TestGLContext();
    TestGLContext(const TestGLContext&) = delete;
    TestGLContext& operator=(const TestGLContext&) = delete;

    bool Ok() const { return context != nullptr; }
    const std::string& Error() const { return error; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    int width, height;
    std::string error;
};

// True when the environment says GL must work (MIRAVELD_REQUIRE_GL=1, as
// CI sets it): a machine without GL then fails the render tests instead of
// passing them all by skipping.
bool GLRequired();

// Ends the current test when no GL context could be made: a failure when GL
// is required, otherwise a skip that names the reason.
#define REQUIRE_GL(ctx)                                                              \
    if (!(ctx).Ok()) {                                                               \
        if (GLRequired()) FAIL() << "no offscreen GL context: " << (ctx).Error();    \
        GTEST_SKIP() << "no offscreen GL context: " << (ctx).Error();                \
    }

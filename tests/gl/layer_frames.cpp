/*
 * Draws one scene in a fresh offscreen context of the chosen backend and reads the frame back as
 * packed RGB bytes, bottom row first. It also records the context's error text, the GL error and
 * the layer's fault count. The other functions pass each frame's size on to the comparison
 * routines.
 */
#include "gl/layer_frames.h"

#include <cstdlib>

#include "support/gl_context.h"

LayerFrame DrawThroughLayer(gl::Backend backend, int width, int height, const std::function<void()>& scene,
                            const std::function<void()>& check)
{
    LayerFrame frame;
    TestGLContext context(width, height, backend == gl::Backend::Es ? TestGLProfile::Es : TestGLProfile::Desktop);
    if (!context.Ok()) {
        frame.error = "no offscreen " + std::string(BackendName(backend)) + " context: " + context.Error();
        return frame;
    }
    scene();
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    GLint drawBuffer = GL_BACK;
    gl::GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // Read from the buffer the scene drew into.
    gl::ReadBuffer(static_cast<GLenum>(drawBuffer));
    // Rows are unpadded, so a width of 5 gives 15-byte rows, matching the buffer sized above.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    if (check) check();
    // Taken after `check`, so errors raised there are counted too.
    frame.glError = gl::GetError();
    frame.faults = gl::Faults();
    return frame;
}

FrameDifference CompareFrames(const LayerFrame& a, const LayerFrame& b)
{
    // Frames of different sizes are compared as empty ones.
    if (a.width != b.width || a.height != b.height) return CompareFrames(0, 0, {}, {});
    return CompareFrames(a.width, a.height, a.rgb, b.rgb);
}

bool FramesMatch(const FrameDifference& d, const LayerFrame& frame)
{
    return FramesMatch(d, frame.width, frame.height);
}

const char* BackendName(gl::Backend backend)
{
    return backend == gl::Backend::Es ? "es" : "desktop";
}

#include "gl/layer_frames.h"

#include <SDL.h>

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
    std::string error;
    if (!gl::Init(backend, SDL_GL_GetProcAddress, error)) {
        frame.error = "the layer does not start on " + std::string(BackendName(backend)) + ": " + error;
        return frame;
    }
    scene();
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    GLint drawBuffer = GL_BACK;
    gl::GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    gl::ReadBuffer(static_cast<GLenum>(drawBuffer));
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    if (check) check();
    frame.glError = gl::GetError();
    frame.faults = gl::Faults();
    gl::Shutdown();
    return frame;
}

FrameDifference CompareFrames(const LayerFrame& a, const LayerFrame& b)
{
    FrameDifference d;
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) {
        d.withinTwo = 0;
        d.worst = 255;
        return d;
    }
    std::vector<bool> off(static_cast<std::size_t>(a.width) * a.height);
    int offCount = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int largest = 0;
            for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a.At(x, y)[c] - b.At(x, y)[c]));
            if (largest > d.worst) {
                d.worst = largest;
                d.worstX = x;
                d.worstY = y;
            }
            if (largest > 2) {
                off[static_cast<std::size_t>(y) * a.width + x] = true;
                ++offCount;
            }
        }
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!off[static_cast<std::size_t>(y) * a.width + x]) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < a.width && ny < a.height &&
                        off[static_cast<std::size_t>(ny) * a.width + nx])
                        d.outliersIsolated = false;
                }
        }
    d.withinTwo = 1.0 - static_cast<double>(offCount) / (static_cast<double>(a.width) * a.height);
    return d;
}

bool FramesMatch(const FrameDifference& d)
{
    return d.withinTwo >= 0.995 && (d.worst <= 2 || (d.outliersIsolated && d.worst <= 48));
}

std::string Describe(const FrameDifference& d)
{
    return std::to_string(d.withinTwo * 100.0) + " % of pixels within 2 levels, worst difference " +
           std::to_string(d.worst) + " at (" + std::to_string(d.worstX) + ", " + std::to_string(d.worstY) + ")" +
           (d.outliersIsolated ? "" : ", differing pixels side by side");
}

const char* BackendName(gl::Backend backend)
{
    return backend == gl::Backend::Es ? "es" : "desktop";
}

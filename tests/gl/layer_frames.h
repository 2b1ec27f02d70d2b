// Drawing one scene through the GL layer on a backend of its own context,
// and comparing the frames of the two backends.
#pragma once

#include "gl/gl.h"
#include "support/frame_compare.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LayerFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // bottom row first, as GL reads it
    std::string error;              // why nothing was drawn ("" when drawn)
    int faults = 0;                 // calls the layer refused
    GLenum glError = GL_NO_ERROR;

    const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Both backends in the order a test draws them: es first. A sanitizer build's
// SDL makes a desktop context where an OpenGL ES one is asked for after a
// desktop context in the same process (the other order works).
constexpr gl::Backend kBothBackends[] = {gl::Backend::Es, gl::Backend::Desktop};

// A fresh context of `backend` (fails, never skips, when it cannot be
// made), the layer on it, `scene` drawn, the frame read back through the
// layer; `check` runs after the read-back while the context lives.
LayerFrame DrawThroughLayer(gl::Backend backend, int width, int height, const std::function<void()>& scene,
                            const std::function<void()>& check = {});

// The frames of the two backends compared (support/frame_compare.h).
FrameDifference CompareFrames(const LayerFrame& a, const LayerFrame& b);
bool FramesMatch(const FrameDifference& d, const LayerFrame& frame);

const char* BackendName(gl::Backend backend);

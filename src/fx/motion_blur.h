// The screen copy and the effects built on it. InitMotionBlur makes one
// texture that holds a copy of the window; MotionBlur mixes the previous
// frame's copy into the frame and copies the result, so moving things leave
// fading trails; Volumetric (fx/volumetric.h) copies a scene's silhouette
// and piles zoomed copies of it on top.
//
// The window's image fills the lower-left display width x height texels of
// the copy, whose sides are the smallest powers of two that hold it. The
// display size is taken from the GL viewport when the copy is made: the
// window sets the viewport to the whole window, and nothing changes it for
// good.
//
// The effects blend through destination alpha and leave the alpha test as
// it stands: with the start-up test (only alpha exactly 1 passes) the
// partial-alpha quads are discarded, so a script switches it off first (the
// screen planes do).
#pragma once

#include "script/procedures.h"

#include <cstdint>

struct ScreenCopy {
    unsigned blurTexture = 0;  // GL texture name; 0 until InitMotionBlur
    std::int32_t blurTexWidth = 0;
    std::int32_t blurTexHeight = 0;
    std::int32_t displayWidth = 0;  // the viewport's size when the copy was made
    std::int32_t displayHeight = 0;
};

// The smallest power of two not below `side` (1 for 1 and below), at most
// 2^30.
std::int32_t ScreenCopySide(std::int32_t side);

// Copies the window's lower-left blurTexWidth x blurTexHeight block into the
// copy texture (internal format GL_RGB from then on); sets the viewport to
// the display size. Leaves 2D texturing on with the copy bound, and the depth
// test on.
void GrabScreen(const ScreenCopy& copy);

// A pixel projection for full-screen quads: (0, 0) at the top left,
// (display width, display height) at the bottom right, z from -1 to 1.
// Pushes both matrices; End2D pops them, leaving the model-view selected.
void Begin2D(const ScreenCopy& copy);
void End2D();

// Mixes the copy into the frame: every pixel becomes (1 - a) x copy + a x
// frame, and the frame's alpha a. Leaves blending and the depth test off,
// lighting and texture generation off, 2D texturing on with texture 0 bound.
void BlendPreviousFrame(const ScreenCopy& copy, float a);

// () — makes the copy texture, all transparent black, and logs its size
// ("Tx= 1024   Ty=  512" for 640 x 480). A second call replaces it. Skipped
// with a log line when no GL context is current yet, or when the viewport
// is empty or needs a texture above the driver's maximum size.
void* ProcInitMotionBlur(ProcContext& ctx, ParamBlock* params);

// (amount in hundredths) — BlendPreviousFrame(amount / 100), then
// GrabScreen: 100 leaves the frame as it is, 20 gives a long trail. Skipped
// with a log line before InitMotionBlur.
void* ProcMotionBlur(ProcContext& ctx, ParamBlock* params);

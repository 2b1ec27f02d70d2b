// The bounding-box frustum test: before an object is drawn, is any part of
// its axis-aligned box possibly on screen under the current GL matrices? The
// test is conservative: a box is rejected only when all eight corners lie
// outside the same clip plane.
#pragma once

#include "math/bounding_box.h"
#include "math/matrix4.h"

// The six clip-plane bits of a clip-space point: 1 X > W, 2 X < -W, 4 Y > W,
// 8 Y < -W, 16 Z > W, 32 Z < -W.
int ClipOutcode(float x, float y, float z, float w);

// True when the box may be visible through projection · modelview: false
// only when every corner has the same outcode bit set.
bool IsBoxInClipVolume(const Matrix4& projection, const Matrix4& modelview, const BoundingBox& box);

// IsBoxInClipVolume with the projection and modelview matrices GL holds now.
// Needs a current GL context.
bool IsBoxVisible(const BoundingBox& box);

// The bounding-box frustum test in clip space.
#include "render/frustum.h"
#include "gl/gl.h"

// Each bit marks one side of the clip cube from -w to w, and a point exactly on a plane (x equal
// to w) sets no bit, so it counts as inside; for example (2, 0, 0, 1) gives 1 and (0, -3, 5, 1)
// gives 8 | 16 = 24.
int ClipOutcode(float x, float y, float z, float w)
{
    int code = 0;
    if (x > w) code |= 1;
    if (x < -w) code |= 2;
    if (y > w) code |= 4;
    if (y < -w) code |= 8;
    if (z > w) code |= 16;
    if (z < -w) code |= 32;
    return code;
}

bool IsBoxInClipVolume(const Matrix4& projection, const Matrix4& modelview, const BoundingBox& box)
{
    const Matrix4 clip = Multiply(projection, modelview);
    const float xs[2] = {box.minX, box.maxX};
    const float ys[2] = {box.minY, box.maxY};
    const float zs[2] = {box.minZ, box.maxZ};
    // 63 has all six plane bits set; ANDing in each corner's outcode keeps only the planes that
    // every corner so far lies beyond.
    int common = 63;
    // Corners in x-major order; the order only decides how early the test ends.
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 2 of `corner` picks the x, bit 1 the y and bit 0 the z, so corner 5 (binary 101) is
        // (maxX, minY, maxZ).
        float x = xs[corner >> 2], y = ys[(corner >> 1) & 1], z = zs[corner & 1], w = 1.0f;
        Transform(clip, x, y, z, w);
        common &= ClipOutcode(x, y, z, w);
        // No later corner can set a bit again, so the box may be visible.
        if (common == 0) return true;
    }
    // All eight corners share an outside plane, so the whole box lies beyond it.
    return false;
}

bool IsBoxVisible(const BoundingBox& box)
{
    Matrix4 projection, modelview;
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection.m);
    gl::GetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    return IsBoxInClipVolume(projection, modelview, box);
}

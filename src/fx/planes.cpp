// Screen planes and fades, drawn at once in immediate mode. Every quad runs
// right-bottom, right-top, left-top, left-bottom, with texture coordinates
// that show the picture upright and unmirrored.
#include "fx/planes.h"

#include "media/textures.h"
#include "script/show.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>

namespace {

// Where the show time lies between `start` and `end`: 0 at the start, 1 at
// the end. Equal times give the end state.
float SpanFraction(double time, std::int32_t start, std::int32_t end)
{
    if (start == end) return 1.0f;
    return (static_cast<float>(time) - static_cast<float>(start)) /
           (static_cast<float>(end) - static_cast<float>(start));
}

void DisablePlaneTests()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
}

void TexturedQuad(float left, float right, float bottom, float top, float z)
{
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(right, bottom, z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(right, top, z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(left, top, z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(left, bottom, z);
    glEnd();
}

// The picture plane of TexPlaneShow and TexPlaneFade: an orthographic view
// kept in the model-view matrix, the projection left identity. A texture
// outside the table skips only the quad: the planes drawn after it rely on
// the matrices and colour it leaves.
void DrawPicturePlane(TextureTable& textures, int texture, float w, float h, float d, float brightness)
{
    DisablePlaneTests();
    glDisable(GL_BLEND);
    const bool bound = BindTextureIndex(textures, texture);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, 0.0, 100.0);
    glColor4f(brightness, brightness, brightness, 1.0f);
    if (bound) TexturedQuad(-w, w, -h, h, -d);
}

}  // namespace

void* ProcTexPlaneShow(ProcContext& ctx, ParamBlock* params)
{
    DrawPicturePlane(*ctx.show.textures, IntParam(params, 0), IntParam(params, 1) / 100.0f, IntParam(params, 2) / 100.0f,
                     IntParam(params, 3) / 100.0f, 1.0f);
    return nullptr;
}

void* ProcTexPlaneFade(ProcContext& ctx, ParamBlock* params)
{
    DrawPicturePlane(*ctx.show.textures, IntParam(params, 0), FloatParam(params, 1), FloatParam(params, 2), FloatParam(params, 3),
                     std::clamp(FloatParam(params, 4), 0.0f, 1.0f));
    return nullptr;
}

void* ProcPlaneFade(ProcContext& ctx, ParamBlock* params)
{
    float from = 0.0f;
    float to = 1.0f;
    if ((*params)[2] && (*params)[3]) {
        from = 1.0f - IntParam(params, 2) / 100.0f;
        to = 1.0f - IntParam(params, 3) / 100.0f;
    }
    const float alpha = std::clamp(from + (to - from) * SpanFraction(ctx.time, IntParam(params, 0), IntParam(params, 1)),
                                   0.0f, 1.0f);

    glPushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    DisablePlaneTests();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333333333333333, 0.10000000149011612, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Larger than the view at that distance: covers the whole viewport.
    glBegin(GL_QUADS);
    glVertex3f(2.0f, -2.0f, -1.0f);
    glVertex3f(2.0f, 2.0f, -1.0f);
    glVertex3f(-2.0f, 2.0f, -1.0f);
    glVertex3f(-2.0f, -2.0f, -1.0f);
    glEnd();
    glDisable(GL_BLEND);
    // Restores the matrix mode, not the matrices.
    glPopAttrib();
    return nullptr;
}

void* ProcTexPlaneFadeIn(ProcContext& ctx, ParamBlock* params)
{
    // Before the start the fraction is negative: no opacity (the GL clamps
    // colours the same way).
    const float f = std::clamp(SpanFraction(ctx.time, IntParam(params, 4), IntParam(params, 5)), 0.0f, 1.0f);
    const float w = IntParam(params, 1) / 100.0f;
    const float h = IntParam(params, 2) / 100.0f;
    const float d = IntParam(params, 3) / 100.0f;
    const float x = IntParam(params, 6) / 1000.0f;
    const float y = IntParam(params, 7) / 1000.0f;
    const float z = IntParam(params, 8) / 1000.0f;

    DisablePlaneTests();
    glEnable(GL_BLEND);
    // A texture outside the table skips only the quad, as in DrawPicturePlane.
    const bool bound = BindTextureIndex(*ctx.show.textures, IntParam(params, 0));
    // The projection is whatever the frame's earlier drawing left.
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (bound) TexturedQuad(x - w, x + w, y - h, y + h, z - d);
    glDisable(GL_BLEND);
    return nullptr;
}

// Screen planes and fades, drawn at once in immediate mode. Every quad runs
// right-bottom, right-top, left-top, left-bottom, with texture coordinates
// that show the picture upright and unmirrored.
#include "fx/planes.h"

#include "gl/gl.h"
#include "media/textures.h"
#include "script/show.h"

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
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_ALPHA_TEST);
    gl::Disable(GL_CULL_FACE);
}

void TexturedQuad(float left, float right, float bottom, float top, float z)
{
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(1.0f, 0.0f);
    gl::Vertex3f(right, bottom, z);
    gl::TexCoord2f(1.0f, 1.0f);
    gl::Vertex3f(right, top, z);
    gl::TexCoord2f(0.0f, 1.0f);
    gl::Vertex3f(left, top, z);
    gl::TexCoord2f(0.0f, 0.0f);
    gl::Vertex3f(left, bottom, z);
    gl::End();
}

// The picture plane of TexPlaneShow and TexPlaneFade: an orthographic view
// kept in the model-view matrix, the projection left identity. A texture
// outside the table skips only the quad: the planes drawn after it rely on
// the matrices and colour it leaves.
void DrawPicturePlane(TextureTable& textures, int texture, float w, float h, float d, float brightness)
{
    DisablePlaneTests();
    gl::Disable(GL_BLEND);
    const bool bound = BindTextureIndex(textures, texture);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::Ortho(-1.0, 1.0, -1.0, 1.0, 0.0, 100.0);
    gl::Color4f(brightness, brightness, brightness, 1.0f);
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

    gl::PushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    DisablePlaneTests();
    gl::Disable(GL_TEXTURE_2D);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Color4f(0.0f, 0.0f, 0.0f, alpha);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    gl::Perspective(45.0, 1.3333333333333333, 0.10000000149011612, 100.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    // Larger than the view at that distance: covers the whole viewport.
    gl::Begin(GL_QUADS);
    gl::Vertex3f(2.0f, -2.0f, -1.0f);
    gl::Vertex3f(2.0f, 2.0f, -1.0f);
    gl::Vertex3f(-2.0f, 2.0f, -1.0f);
    gl::Vertex3f(-2.0f, -2.0f, -1.0f);
    gl::End();
    gl::Disable(GL_BLEND);
    // Restores the matrix mode, not the matrices.
    gl::PopAttrib();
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
    gl::Enable(GL_BLEND);
    // A texture outside the table skips only the quad, as in DrawPicturePlane.
    const bool bound = BindTextureIndex(*ctx.show.textures, IntParam(params, 0));
    // The projection is whatever the frame's earlier drawing left.
    gl::LoadIdentity();
    gl::Color4f(1.0f, 1.0f, 1.0f, f);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (bound) TexturedQuad(x - w, x + w, y - h, y + h, z - d);
    gl::Disable(GL_BLEND);
    return nullptr;
}

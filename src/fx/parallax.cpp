// Parallax layers: two additive quads whose texture coordinates slide with
// the show time; the textures repeat through GL's default wrap mode.
#include "fx/parallax.h"

#include "gl/gl.h"
#include "media/textures.h"
#include "script/show.h"

#include <cstdint>

namespace {

// Layers never get more opaque than this.
constexpr float kMaxLayerOpacity = 0.2f;
// Hundredths of a second per texture width of the near layer.
constexpr float kNearScrollPeriod = 700.0f;

// Grows without a lower bound: GL's colour clamping turns a negative opacity
// before the start into 0. Equal times switch the layers on at once.
float LayerOpacity(double time, std::int32_t start, std::int32_t end)
{
    const float now = static_cast<float>(time);
    float a;
    if (start == end)
        a = now < static_cast<float>(start) ? 0.0f : kMaxLayerOpacity;
    else
        a = (now - static_cast<float>(start)) / (static_cast<float>(end) - static_cast<float>(start));
    return a > kMaxLayerOpacity ? kMaxLayerOpacity : a;
}

void ScrolledQuad(float w, float h, float d, float u)
{
    gl::Begin(GL_QUADS);
    gl::TexCoord2f(1.0f + u, 0.0f);
    gl::Vertex3f(w, -h, -d);
    gl::TexCoord2f(1.0f + u, 1.0f);
    gl::Vertex3f(w, h, -d);
    gl::TexCoord2f(u, 1.0f);
    gl::Vertex3f(-w, h, -d);
    gl::TexCoord2f(u, 0.0f);
    gl::Vertex3f(-w, -h, -d);
    gl::End();
}

}  // namespace

void* ProcParallaxScrolling(ProcContext& ctx, ParamBlock* p)
{
    const float a = LayerOpacity(ctx.time, IntParam(p, 5), IntParam(p, 6));
    float u = static_cast<float>(ctx.time) / kNearScrollPeriod;
    const float w = IntParam(p, 2) / 100.0f;
    const float h = IntParam(p, 3) / 100.0f;
    const float d = IntParam(p, 4) / 100.0f;

    gl::Enable(GL_BLEND);
    gl::Color4f(1.0f, 1.0f, 1.0f, a);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (BindTextureIndex(*ctx.show.textures, IntParam(p, 0))) ScrolledQuad(w, h, d, u);
    u *= 0.5f;
    if (BindTextureIndex(*ctx.show.textures, IntParam(p, 1))) ScrolledQuad(w, h, d, u);
    gl::Disable(GL_BLEND);
    return nullptr;
}

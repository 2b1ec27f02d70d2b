// Volumetric light through the screen copy.
#include "fx/volumetric.h"

#include "common/log.h"
#include "fx/motion_blur.h"
#include "gl/gl.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "script/show.h"

namespace {

// The strips at the left and right that the band leaves black.
constexpr float kBandMargin = 200.0f;
constexpr int kZoomLayers = 20;

}  // namespace

void DrawVolumeMask(Show& show, const Scene& scene, const SceneCamera& camera)
{
    gl::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);

    // The scene's coverage goes into the alpha channel alone; the colours
    // stay black.
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawLitScene(show, scene, camera, false);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    Begin2D(*show.screenCopy);
    gl::PushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    gl::Disable(GL_TEXTURE_2D);
    gl::Enable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_LIGHTING);
    // White where the alpha is 0 (no scene), the black kept where it is 1.
    gl::BlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    const float width = static_cast<float>(show.screenCopy->displayWidth);
    const float height = static_cast<float>(show.screenCopy->displayHeight);
    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::Begin(GL_QUADS);
    gl::Vertex3f(kBandMargin, 0.0f, -1.0f);
    gl::Vertex3f(kBandMargin, height, -1.0f);
    gl::Vertex3f(width - kBandMargin, height, -1.0f);
    gl::Vertex3f(width - kBandMargin, 0.0f, -1.0f);
    gl::End();
    gl::PopAttrib();
    End2D();
}

void DrawZoomLayers(const ScreenCopy& copy)
{
    gl::BindTexture(GL_TEXTURE_2D, copy.blurTexture);
    gl::Enable(GL_TEXTURE_2D);
    Begin2D(copy);
    gl::Enable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::Color4f(1.0f, 1.0f, 1.0f, 0.1f);

    const float width = static_cast<float>(copy.displayWidth), height = static_cast<float>(copy.displayHeight);
    const float w = width / static_cast<float>(copy.blurTexWidth);
    const float h = height / static_cast<float>(copy.blurTexHeight);
    // Layer i grows by 5i pixels left, right and up and by i down: about a
    // point in the middle, five sixths of the way down.
    gl::Begin(GL_QUADS);
    for (int layer = 0; layer < kZoomLayers; ++layer) {
        const float side = 100.0f * static_cast<float>(layer) / 20.0f;
        const float below = 20.0f * static_cast<float>(layer) / 20.0f;
        gl::TexCoord2f(0.0f, h);
        gl::Vertex3f(-side, -side, -1.0f);
        gl::TexCoord2f(0.0f, 0.0f);
        gl::Vertex3f(-side, height + below, -1.0f);
        gl::TexCoord2f(w, 0.0f);
        gl::Vertex3f(width + side, height + below, -1.0f);
        gl::TexCoord2f(w, h);
        gl::Vertex3f(width + side, -side, -1.0f);
    }
    gl::End();
    End2D();
}

void* ProcVolumetric(ProcContext& ctx, ParamBlock* params)
{
    if (ctx.show.screenCopy->blurTexture == 0) {
        Log() << "ERROR : Volumetric: no screen copy, InitMotionBlur has not run\n";
        return nullptr;
    }
    const auto [scene, camera] = ReadSceneCameraParams(ctx, params, 1, "Volumetric");
    if (!camera) return nullptr;
    DrawVolumeMask(ctx.show, *scene, *camera);
    GrabScreen(*ctx.show.screenCopy);
    DrawZoomLayers(*ctx.show.screenCopy);
    return nullptr;
}

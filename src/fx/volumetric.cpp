// Volumetric light through the screen copy.
#include "fx/volumetric.h"

#include "common/log.h"
#include "fx/motion_blur.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "script/show.h"

#include <GL/gl.h>

namespace {

// The strips at the left and right that the band leaves black.
constexpr float kBandMargin = 200.0f;
constexpr int kZoomLayers = 20;

}  // namespace

void DrawVolumeMask(Show& show, const Scene& scene, const SceneCamera& camera)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // The scene's coverage goes into the alpha channel alone; the colours
    // stay black.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawLitScene(show, scene, camera, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    Begin2D(*show.screenCopy);
    glPushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // White where the alpha is 0 (no scene), the black kept where it is 1.
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    const float width = static_cast<float>(show.screenCopy->displayWidth);
    const float height = static_cast<float>(show.screenCopy->displayHeight);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(kBandMargin, 0.0f, -1.0f);
    glVertex3f(kBandMargin, height, -1.0f);
    glVertex3f(width - kBandMargin, height, -1.0f);
    glVertex3f(width - kBandMargin, 0.0f, -1.0f);
    glEnd();
    glPopAttrib();
    End2D();
}

void DrawZoomLayers(const ScreenCopy& copy)
{
    glBindTexture(GL_TEXTURE_2D, copy.blurTexture);
    glEnable(GL_TEXTURE_2D);
    Begin2D(copy);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);

    const float width = static_cast<float>(copy.displayWidth), height = static_cast<float>(copy.displayHeight);
    const float w = width / static_cast<float>(copy.blurTexWidth);
    const float h = height / static_cast<float>(copy.blurTexHeight);
    // Layer i grows by 5i pixels left, right and up and by i down: about a
    // point in the middle, five sixths of the way down.
    glBegin(GL_QUADS);
    for (int layer = 0; layer < kZoomLayers; ++layer) {
        const float side = 100.0f * static_cast<float>(layer) / 20.0f;
        const float below = 20.0f * static_cast<float>(layer) / 20.0f;
        glTexCoord2f(0.0f, h);
        glVertex3f(-side, -side, -1.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(-side, height + below, -1.0f);
        glTexCoord2f(w, 0.0f);
        glVertex3f(width + side, height + below, -1.0f);
        glTexCoord2f(w, h);
        glVertex3f(width + side, -side, -1.0f);
    }
    glEnd();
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

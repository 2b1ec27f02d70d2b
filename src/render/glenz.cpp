// Glenz objects: the fade, the state and the object drawing.
#include "render/glenz.h"

#include "common/log.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "render/frustum.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "scene/scene_params.h"
#include "script/show.h"

#include <algorithm>

// For example, start 100 and end 300 at t 200 give (200 - 100) / 200 = 0.5, and at t 50 give
// -0.25, which is clamped to 0.
float GlenzOpacity(double t, float start, float end)
{
    const float now = static_cast<float>(t);
    // A window of no length is a cut: the object appears at once.
    if (end == start) return now < start ? 0.0f : 1.0f;
    return std::clamp((now - start) / (end - start), 0.0f, 1.0f);
}

void DrawGlenzObject(Show& show, const SceneObject& object, int texture)
{
    // An object without mapping coordinates or bounds draws nothing and pushes no matrix.
    if (!HasPreparedMesh(object)) return;
    const bool pushed = PlaceObject(object, 1.0f, false);
    // The one texture is bound before DrawGroupArrays, which is told not to bind materials, so
    // every group draws with it.
    if (IsBoxVisible(*object.bounds) && BindTextureIndex(*show.textures, texture)) DrawGroupArrays(show, object, false);
    // The matrix is popped only when PlaceObject pushed one, which keeps the modelview stack
    // balanced.
    if (pushed) gl::PopMatrix();
}

void* ProcSceneRenderObjGlenz(ProcContext& ctx, ParamBlock* p)
{
    const float opacity = GlenzOpacity(ctx.time, static_cast<float>(IntParam(p, 3)),
                                       static_cast<float>(IntParam(p, 4)));
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_ALPHA_TEST);
    // The depth buffer is cleared although this object draws without the depth test, so whatever
    // is drawn after it starts from cleared depth.
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_BLEND);
    gl::Color4f(1.0f, 1.0f, 1.0f, opacity);
    // Additive (parameter 5 not 0) adds the object's colour to the picture; 0 blends it over the
    // picture by its opacity.
    gl::BlendFunc(GL_SRC_ALPHA, IntParam(p, 5) != 0 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);

    if (const Scene* scene = SceneParam(ctx, p, "SceneRenderObjGlenz")) {
        const SceneObject* object = SceneObjectAt(*scene, IntParam(p, 1));
        if (!object)
            Log() << "ERROR : SceneRenderObjGlenz: scene " << IntParam(p, 0) << " has no object " << IntParam(p, 1)
                  << "\n";
        else if (!TextureAt(*ctx.show.textures, IntParam(p, 2)))
            Log() << "ERROR : SceneRenderObjGlenz: no texture " << IntParam(p, 2) << "\n";
        else
            DrawGlenzObject(ctx.show, *object, IntParam(p, 2));
    }

    gl::Disable(GL_BLEND);
    return nullptr;
}

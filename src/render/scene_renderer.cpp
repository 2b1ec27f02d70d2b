// The scene renderer: lights, object placement, the lit and light-map modes
// and their three procedures.
#include "render/scene_renderer.h"

#include "common/log.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "render/frustum.h"
#include "render/light_map_batches.h"
#include "render/render_state.h"
#include "render/shadows.h"
#include "scene/object_placement.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "scene/scene_params.h"
#include "scene/visibility.h"
#include "script/show.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The fixed-function pipeline's lights, GL_LIGHT0 to GL_LIGHT7.
constexpr std::size_t kGLLights = 8;

constexpr std::size_t kFloatsPerVertex = sizeof(MeshVertex) / sizeof(float);

void NoteUntexturedObjects(Show& show, const Scene& scene)
{
    if (!FirstNote(show.render->untexturedNoted, scene)) return;
    const auto count = std::count_if(scene.objects.begin(), scene.objects.end(),
                                     [](const SceneObject& object) { return object.texCoordCount == 0; });
    if (count > 0)
        Log() << "WARNING : scene " << scene.fileName << ": objects without mapping coordinates are not drawn: "
              << count << " of " << scene.objects.size() << "\n";
}

// Binds the texture of the group's material, or the texture name 0 (no image,
// so the unit draws untextured) when the group has no material or the
// material no texture.
void BindGroupTexture(Show& show, const MaterialGroup& group)
{
    if (!group.material || !BindTextureIndex(*show.textures, group.material->textureIndex)) gl::BindTexture(GL_TEXTURE_2D, 0);
}

// Both modes' object order: the camera's visible set alone, or the opaque
// objects and then the transparent ones blended (with the blend function in
// effect), without culling and without depth writes.
template <typename Draw>
void DrawObjectsFor(Show& show, const Scene& scene, const SceneCamera* camera, Draw draw)
{
    gl::Enable(GL_CULL_FACE);
    if (camera && camera->visibleSet != -1) {
        const VisibilitySet* set = VisibilitySetAt(*show.visibility, camera->visibleSet);
        if (!set) {
            Log() << "ERROR : camera " << camera->name << " draws visibility set " << camera->visibleSet
                  << ", which is not made\n";
            return;
        }
        for (std::int32_t index : set->items)
            if (const SceneObject* object = SceneObjectAt(scene, index)) draw(*object);
        return;
    }
    for (std::int32_t index : scene.opaqueObjects) draw(scene.objects[static_cast<std::size_t>(index)]);
    gl::Enable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    for (std::int32_t index : scene.transparentObjects) draw(scene.objects[static_cast<std::size_t>(index)]);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_CULL_FACE);
}

// A run of faces in their flat colours: the group's texture on the active
// unit times each face's colour. The current colour and texture coordinate
// are left as the run's last vertex gave them.
void DrawColouredRun(Show& show, const MaterialGroup& group, const LightMapRun& run, const float* last)
{
    BindGroupTexture(show, group);
    gl::Enable(GL_TEXTURE_2D);
    gl::EnableClientState(GL_COLOR_ARRAY);
    gl::DrawArrays(GL_TRIANGLES, run.first, run.count);
    gl::DisableClientState(GL_COLOR_ARRAY);
    gl::Color3f(last[kLightMapColourAt], last[kLightMapColourAt + 1], last[kLightMapColourAt + 2]);
    gl::TexCoord2f(last[0], last[1]);
}

// A run of faces sharing a lightmap: the base texture on unit 0 (replacing
// the colour) times the lightmap on unit 1; both units are switched off
// again afterwards, unit 0 active, and both units' current coordinates are
// those of the run's last vertex.
void DrawLightMappedRun(Show& show, const MaterialGroup& group, const LightMapRun& run, const float* last)
{
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    BindGroupTexture(show, group);
    gl::Disable(GL_LIGHTING);
    gl::Enable(GL_TEXTURE_2D);
    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);

    gl::ActiveTextureARB(GL_TEXTURE1_ARB);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (!BindTextureIndex(*show.textures, run.lightMap)) gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::Disable(GL_LIGHTING);
    gl::Enable(GL_TEXTURE_2D);
    gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);

    gl::ClientActiveTextureARB(GL_TEXTURE1_ARB);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DrawArrays(GL_TRIANGLES, run.first, run.count);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::ClientActiveTextureARB(GL_TEXTURE0_ARB);
    gl::MultiTexCoord2fARB(GL_TEXTURE0_ARB, last[0], last[1]);
    gl::MultiTexCoord2fARB(GL_TEXTURE1_ARB, last[kLightMapUVAt], last[kLightMapUVAt + 1]);

    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl::Disable(GL_TEXTURE_2D);
    gl::ActiveTextureARB(GL_TEXTURE0_ARB);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl::Disable(GL_TEXTURE_2D);
}

// The object's faces run by run from its light-map arrays. The client arrays
// are switched off again afterwards, client unit 0 active.
void DrawLightMapRuns(Show& show, const SceneObject& object, const LightMapArrays& arrays)
{
    if (arrays.runs.empty()) return;
    const float* vertices = arrays.vertices.data();
    constexpr auto stride = static_cast<GLsizei>(kLightMapVertexFloats * sizeof(float));
    gl::VertexPointer(3, GL_FLOAT, stride, vertices + kLightMapPositionAt);
    gl::ColorPointer(3, GL_FLOAT, stride, vertices + kLightMapColourAt);
    gl::ClientActiveTextureARB(GL_TEXTURE1_ARB);
    gl::TexCoordPointer(2, GL_FLOAT, stride, vertices + kLightMapUVAt);
    gl::ClientActiveTextureARB(GL_TEXTURE0_ARB);
    gl::TexCoordPointer(2, GL_FLOAT, stride, vertices);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DisableClientState(GL_NORMAL_ARRAY);
    for (const LightMapRun& run : arrays.runs) {
        const MaterialGroup& group = object.groups[static_cast<std::size_t>(run.group)];
        const float* last = vertices + static_cast<std::size_t>(run.first + run.count - 1) * kLightMapVertexFloats;
        if (run.lightMap == -1)
            DrawColouredRun(show, group, run, last);
        else
            DrawLightMappedRun(show, group, run, last);
    }
    gl::DisableClientState(GL_VERTEX_ARRAY);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The light-map modes draw through the three multitexture entry points,
// which exist only once a window's context has them.
bool MultitextureReady(const char* procedure)
{
    if (gl::HasMultitexture()) return true;
    Log() << "ERROR : " << procedure << ": no multitexture entry points (no GL window)\n";
    return false;
}

}  // namespace

const SceneObject* SceneObjectAt(const Scene& scene, std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= scene.objects.size()) return nullptr;
    return &scene.objects[static_cast<std::size_t>(index)];
}

bool HasPreparedMesh(const SceneObject& object)
{
    return object.texCoordCount > 0 && object.bounds.has_value();
}

void SetupLights(Show& show, const Scene& scene)
{
    gl::Enable(GL_LIGHTING);
    if (scene.lights.size() > kGLLights && FirstNote(show.render->extraLightsNoted, scene))
        Log() << "WARNING : scene " << scene.fileName << ": omni lights " << kGLLights << " to "
              << scene.lights.size() - 1 << " do not light it, GL has " << kGLLights << " lights\n";
    const std::size_t count = std::min(scene.lights.size(), kGLLights);
    for (std::size_t i = 0; i < count; ++i) {
        const OmniLight& light = scene.lights[i];
        const GLenum name = GL_LIGHT0 + static_cast<GLenum>(i);
        const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
        gl::Lightfv(name, GL_DIFFUSE, light.diffuse.data());
        gl::Lightfv(name, GL_AMBIENT, light.ambient.data());
        gl::Lightfv(name, GL_POSITION, position);
        gl::Enable(name);
    }
}

bool PlaceObject(const SceneObject& object, float turn, bool throughRotationPoint)
{
    if (!object.positionTrack) return false;
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Translatef(object.position.x, object.position.y, object.position.z);
    if (object.rotationTrack) {
        const AxisAngle& rotation = object.rotation;
        gl::Rotatef(-rotation.degrees * turn, rotation.x, rotation.y, rotation.z);
        if (throughRotationPoint)
            gl::Translatef(object.rotationPoint.x, object.rotationPoint.y, object.rotationPoint.z);
        gl::MultMatrixf(object.localSystem.m);
    }
    gl::Translatef(-object.origin.x, -object.origin.y, -object.origin.z);
    return true;
}

void DrawLitObject(Show& show, const SceneObject& object)
{
    if (!HasPreparedMesh(object)) return;
    const bool pushed = PlaceObject(object);
    if (IsBoxVisible(*object.bounds)) DrawGroupArrays(show, object, true);
    if (pushed) gl::PopMatrix();
}

void DrawGroupArrays(Show& show, const SceneObject& object, bool bindMaterials)
{
    const std::size_t groups = std::min(object.groups.size(), object.groupTriangles.size());
    for (std::size_t g = 0; g < groups; ++g) {
        const std::vector<float>& triangles = object.groupTriangles[g];
        if (triangles.empty()) continue;
        if (bindMaterials) BindGroupTexture(show, object.groups[g]);
        gl::InterleavedArrays(GL_T2F_N3F_V3F, 0, triangles.data());
        gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size() / kFloatsPerVertex));
    }
}

void DrawLitScene(Show& show, const Scene& scene, const SceneCamera& camera, bool shadows)
{
    NoteUntexturedObjects(show, scene);
    gl::ShadeModel(GL_SMOOTH);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::Enable(GL_TEXTURE_2D);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    SetupLights(show, scene);
    // GL clamps the colour to opaque white.
    gl::Color4d(255.0, 255.0, 255.0, 255.0);
    DrawObjectsFor(show, scene, &camera, [&show](const SceneObject& object) { DrawLitObject(show, object); });
    // The shadow pass reads the depth of what was just drawn, under the
    // identity modelview still loaded.
    if (shadows) DrawShadows(show, scene, camera);
}

void DrawLightMapObject(Show& show, const SceneObject& object, float scale)
{
    gl::Disable(GL_CULL_FACE);
    if (!HasPreparedMesh(object)) return;
    const bool pushed = PlaceObject(object, LightMapTurn(object));
    if (IsBoxVisible(*object.bounds)) DrawLightMapRuns(show, object, CurrentLightMapArrays(object, scale));
    if (pushed) gl::PopMatrix();
}

void DrawLightMapScene(Show& show, const Scene& scene, const SceneCamera* camera, float scale)
{
    NoteUntexturedObjects(show, scene);
    gl::Disable(GL_LIGHTING);
    gl::Color4d(255.0, 255.0, 255.0, 255.0);
    DrawObjectsFor(show, scene, camera, [&show, scale](const SceneObject& object) { DrawLightMapObject(show, object, scale); });
}

void* ProcSceneRender(ProcContext& ctx, ParamBlock* p)
{
    const auto [scene, camera] = ReadSceneCameraParams(ctx, p, 3, "SceneRender");
    if (!camera) return nullptr;
    // The shadow switch is a byte parameter: only the low byte of its cell
    // counts, so 256 or a float 1.0 (0x3F800000) draws no shadows.
    const bool shadows = static_cast<std::uint8_t>(IntParam(p, 2)) != 0;
    DrawLitScene(ctx.show, *scene, *camera, shadows);
    return nullptr;
}

void* ProcSceneRenderLightMap(ProcContext& ctx, ParamBlock* p)
{
    const auto [scene, camera] = ReadSceneCameraParams(ctx, p, 3, "SceneRenderLightMap");
    if (!camera || !MultitextureReady("SceneRenderLightMap")) return nullptr;
    gl::ShadeModel(GL_SMOOTH);
    gl::ClearDepth(1.0);
    gl::ClearStencil(0);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_TEXTURE_2D);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    DrawLightMapScene(ctx.show, *scene, camera, static_cast<float>(IntParam(p, 4)) / 1000.0f);
    return nullptr;
}

void* ProcSceneFlightLightMap(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneFlightLightMap");
    if (!scene || !MultitextureReady("SceneFlightLightMap")) return nullptr;
    gl::ShadeModel(GL_SMOOTH);
    gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl::ClearDepth(1.0);
    gl::ClearStencil(0);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl::Enable(GL_TEXTURE_2D);
    gl::Disable(GL_BLEND);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    // The near plane is the single-precision 0.1 widened.
    gl::Perspective(45.0, 4.0 / 3.0, 0.1f, 100.0);
    gl::MultMatrixf(ctx.show.render->flightProjectionA.m);
    gl::MultMatrixf(ctx.show.render->flightProjectionB.m);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    PoseLightsAndObjects(*scene, 0.0f);
    DrawLightMapScene(ctx.show, *scene, nullptr, 1.0f);
    return nullptr;
}

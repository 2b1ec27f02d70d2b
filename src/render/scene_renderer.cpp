// The scene renderer: lights, object placement, the lit and light-map modes
// and their three procedures.
#include "render/scene_renderer.h"

#include "common/log.h"
#include "media/textures.h"
#include "render/frustum.h"
#include "render/gl_extensions.h"
#include "render/light_map_batches.h"
#include "render/render_state.h"
#include "render/shadows.h"
#include "scene/object_placement.h"
#include "scene/scene.h"
#include "scene/scene_motion.h"
#include "scene/scene_params.h"
#include "scene/visibility.h"
#include "script/show.h"

#include <GL/gl.h>
#include <GL/glu.h>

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
    if (!group.material || !BindTextureIndex(*show.textures, group.material->textureIndex)) glBindTexture(GL_TEXTURE_2D, 0);
}

// Both modes' object order: the camera's visible set alone, or the opaque
// objects and then the transparent ones blended (with the blend function in
// effect), without culling and without depth writes.
template <typename Draw>
void DrawObjectsFor(Show& show, const Scene& scene, const SceneCamera* camera, Draw draw)
{
    glEnable(GL_CULL_FACE);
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
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (std::int32_t index : scene.transparentObjects) draw(scene.objects[static_cast<std::size_t>(index)]);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// A run of faces in their flat colours: the group's texture on the active
// unit times each face's colour. The current colour and texture coordinate
// are left as the run's last vertex gave them.
void DrawColouredRun(Show& show, const MaterialGroup& group, const LightMapRun& run, const float* last)
{
    BindGroupTexture(show, group);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_COLOR_ARRAY);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3f(last[kLightMapColourAt], last[kLightMapColourAt + 1], last[kLightMapColourAt + 2]);
    glTexCoord2f(last[0], last[1]);
}

// A run of faces sharing a lightmap: the base texture on unit 0 (replacing
// the colour) times the lightmap on unit 1; both units are switched off
// again afterwards, unit 0 active, and both units' current coordinates are
// those of the run's last vertex.
void DrawLightMappedRun(Show& show, const MaterialGroup& group, const LightMapRun& run, const float* last)
{
    const GLExtensions& gl = gGLExtensions;
    gl.glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    BindGroupTexture(show, group);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    gl.glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (!BindTextureIndex(*show.textures, run.lightMap)) glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    gl.glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    gl.glMultiTexCoord2fARB(GL_TEXTURE0_ARB, last[0], last[1]);
    gl.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, last[kLightMapUVAt], last[kLightMapUVAt + 1]);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
    gl.glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
}

// The object's faces run by run from its light-map arrays. The client arrays
// are switched off again afterwards, client unit 0 active.
void DrawLightMapRuns(Show& show, const SceneObject& object, const LightMapArrays& arrays)
{
    if (arrays.runs.empty()) return;
    const GLExtensions& gl = gGLExtensions;
    const float* vertices = arrays.vertices.data();
    constexpr auto stride = static_cast<GLsizei>(kLightMapVertexFloats * sizeof(float));
    glVertexPointer(3, GL_FLOAT, stride, vertices + kLightMapPositionAt);
    glColorPointer(3, GL_FLOAT, stride, vertices + kLightMapColourAt);
    gl.glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(2, GL_FLOAT, stride, vertices + kLightMapUVAt);
    gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glTexCoordPointer(2, GL_FLOAT, stride, vertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (const LightMapRun& run : arrays.runs) {
        const MaterialGroup& group = object.groups[static_cast<std::size_t>(run.group)];
        const float* last = vertices + static_cast<std::size_t>(run.first + run.count - 1) * kLightMapVertexFloats;
        if (run.lightMap == -1)
            DrawColouredRun(show, group, run, last);
        else
            DrawLightMappedRun(show, group, run, last);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The light-map modes draw through the three multitexture entry points,
// which exist only once a window's context has them.
bool MultitextureReady(const char* procedure)
{
    const GLExtensions& gl = gGLExtensions;
    if (gl.glActiveTextureARB && gl.glMultiTexCoord2fARB && gl.glClientActiveTextureARB) return true;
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
    glEnable(GL_LIGHTING);
    if (scene.lights.size() > kGLLights && FirstNote(show.render->extraLightsNoted, scene))
        Log() << "WARNING : scene " << scene.fileName << ": omni lights " << kGLLights << " to "
              << scene.lights.size() - 1 << " do not light it, GL has " << kGLLights << " lights\n";
    const std::size_t count = std::min(scene.lights.size(), kGLLights);
    for (std::size_t i = 0; i < count; ++i) {
        const OmniLight& light = scene.lights[i];
        const GLenum name = GL_LIGHT0 + static_cast<GLenum>(i);
        const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
        glLightfv(name, GL_DIFFUSE, light.diffuse.data());
        glLightfv(name, GL_AMBIENT, light.ambient.data());
        glLightfv(name, GL_POSITION, position);
        glEnable(name);
    }
}

bool PlaceObject(const SceneObject& object, float turn, bool throughRotationPoint)
{
    if (!object.positionTrack) return false;
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(object.position.x, object.position.y, object.position.z);
    if (object.rotationTrack) {
        const AxisAngle& rotation = object.rotation;
        glRotatef(-rotation.degrees * turn, rotation.x, rotation.y, rotation.z);
        if (throughRotationPoint)
            glTranslatef(object.rotationPoint.x, object.rotationPoint.y, object.rotationPoint.z);
        glMultMatrixf(object.localSystem.m);
    }
    glTranslatef(-object.origin.x, -object.origin.y, -object.origin.z);
    return true;
}

void DrawLitObject(Show& show, const SceneObject& object)
{
    if (!HasPreparedMesh(object)) return;
    const bool pushed = PlaceObject(object);
    if (IsBoxVisible(*object.bounds)) DrawGroupArrays(show, object, true);
    if (pushed) glPopMatrix();
}

void DrawGroupArrays(Show& show, const SceneObject& object, bool bindMaterials)
{
    const std::size_t groups = std::min(object.groups.size(), object.groupTriangles.size());
    for (std::size_t g = 0; g < groups; ++g) {
        const std::vector<float>& triangles = object.groupTriangles[g];
        if (triangles.empty()) continue;
        if (bindMaterials) BindGroupTexture(show, object.groups[g]);
        glInterleavedArrays(GL_T2F_N3F_V3F, 0, triangles.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size() / kFloatsPerVertex));
    }
}

void DrawLitScene(Show& show, const Scene& scene, const SceneCamera& camera, bool shadows)
{
    NoteUntexturedObjects(show, scene);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupLights(show, scene);
    // GL clamps the colour to opaque white.
    glColor4d(255.0, 255.0, 255.0, 255.0);
    DrawObjectsFor(show, scene, &camera, [&show](const SceneObject& object) { DrawLitObject(show, object); });
    // The shadow pass reads the depth of what was just drawn, under the
    // identity modelview still loaded.
    if (shadows) DrawShadows(show, scene, camera);
}

void DrawLightMapObject(Show& show, const SceneObject& object, float scale)
{
    glDisable(GL_CULL_FACE);
    if (!HasPreparedMesh(object)) return;
    const bool pushed = PlaceObject(object, LightMapTurn(object));
    if (IsBoxVisible(*object.bounds)) DrawLightMapRuns(show, object, CurrentLightMapArrays(object, scale));
    if (pushed) glPopMatrix();
}

void DrawLightMapScene(Show& show, const Scene& scene, const SceneCamera* camera, float scale)
{
    NoteUntexturedObjects(show, scene);
    glDisable(GL_LIGHTING);
    glColor4d(255.0, 255.0, 255.0, 255.0);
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
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawLightMapScene(ctx.show, *scene, camera, static_cast<float>(IntParam(p, 4)) / 1000.0f);
    return nullptr;
}

void* ProcSceneFlightLightMap(ProcContext& ctx, ParamBlock* p)
{
    Scene* scene = SceneParam(ctx, p, "SceneFlightLightMap");
    if (!scene || !MultitextureReady("SceneFlightLightMap")) return nullptr;
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is the single-precision 0.1 widened.
    gluPerspective(45.0, 4.0 / 3.0, 0.1f, 100.0);
    glMultMatrixf(ctx.show.render->flightProjectionA.m);
    glMultMatrixf(ctx.show.render->flightProjectionB.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    PoseLightsAndObjects(*scene, 0.0f);
    DrawLightMapScene(ctx.show, *scene, nullptr, 1.0f);
    return nullptr;
}

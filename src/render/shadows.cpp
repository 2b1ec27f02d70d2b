// Stencil shadows: light into caster coordinates, facing faces, silhouette
// volumes and the darkening pass in its two orders.
#include "render/shadows.h"
#include "gl/gl.h"
#include "script/show.h"

#include "common/log.h"
#include "render/render_state.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "scene/visibility.h"

#include <utility>
#include <vector>

namespace {

// The darkening of each branch: a shadow set's casters darken more than the
// flagged casters of the older path.
constexpr float kSetShadowAlpha = 0.6f;
constexpr float kFlaggedShadowAlpha = 0.4f;

// With the identity modelview, this quad at z = -0.1 covers the whole view
// of the darkening projection (45 degrees, near 0.01).
constexpr GLfloat kScreenQuad[4][3] = {{-0.1f, 0.1f, -0.1f}, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, -0.1f}, {0.1f, -0.1f, -0.1f}};

const Vector3& VertexPosition(const SceneObject& object, std::uint16_t index)
{
    return object.vertices[index].position;
}

void ExtrudeEdge(const Vector3& p, const Vector3& q, const Vector3& light)
{
    const Vector3 farP = Add(p, Scale(Normalized(Subtract(p, light)), kShadowReach));
    const Vector3 farQ = Add(q, Scale(Normalized(Subtract(q, light)), kShadowReach));
    gl::Begin(GL_TRIANGLE_STRIP);
    gl::Vertex3f(p.x, p.y, p.z);
    gl::Vertex3f(farP.x, farP.y, farP.z);
    gl::Vertex3f(q.x, q.y, q.z);
    gl::Vertex3f(farQ.x, farQ.y, farQ.z);
    gl::End();
}

// A side whose neighbour is missing counts as next to a face turned away.
bool NeighbourFacing(const SceneObject& object, std::int32_t neighbour)
{
    return neighbour != kNoFace && static_cast<std::size_t>(neighbour) < object.faces.size() &&
           object.faces[static_cast<std::size_t>(neighbour)].lit == 1;
}

using Casters = std::vector<std::pair<const SceneObject*, Vector3>>;

// Each caster with the light in its drawing coordinates; false (with a log
// line) when the camera names a shadow set that is not made.
bool FindCasters(Show& show, const Scene& scene, const SceneCamera& camera, const Vector3& light, Casters& casters)
{
    auto add = [&](const SceneObject& object) {
        if (HasPreparedMesh(object)) casters.emplace_back(&object, LightToObject(object, light));
    };
    if (camera.shadowSet == -1) {
        for (const SceneObject& object : scene.objects)
            if (object.castsShadow) add(object);
        return true;
    }
    const VisibilitySet* set = VisibilitySetAt(*show.visibility, camera.shadowSet);
    if (!set) {
        Log() << "ERROR : camera " << camera.name << " casts shadows from visibility set " << camera.shadowSet
              << ", which is not made\n";
        return false;
    }
    for (std::int32_t index : set->items)
        if (const SceneObject* object = SceneObjectAt(scene, index)) add(*object);
    return true;
}

void DrawVolumes(const Casters& casters)
{
    for (const auto& [object, light] : casters) DrawShadowVolume(*object, light);
}

void DrawScreenQuad()
{
    gl::Begin(GL_TRIANGLE_STRIP);
    for (const GLfloat* corner : kScreenQuad) gl::Vertex3fv(corner);
    gl::End();
}

// The darkening projection's aspect: the viewport's, which the window sets
// to the display size.
double ViewportAspect()
{
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
}

// Casters of a shadow set: counted with the depth test GL_LESS for the front
// faces and GL_LEQUAL for the back faces, then darkened at 0.6 without the
// depth test.
void DrawSetShadows(const Casters& casters)
{
    gl::Disable(GL_ALPHA_TEST);
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_TEXTURE_2D);
    gl::DepthMask(GL_FALSE);
    gl::DepthFunc(GL_LESS);
    gl::Enable(GL_STENCIL_TEST);
    gl::CullFace(GL_BACK);
    gl::Enable(GL_CULL_FACE);
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl::StencilFunc(GL_ALWAYS, 1, ~0u);
    gl::FrontFace(GL_CCW);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawVolumes(casters);

    gl::FrontFace(GL_CW);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    gl::DepthFunc(GL_LEQUAL);
    DrawVolumes(casters);

    gl::DepthFunc(GL_LEQUAL);
    gl::FrontFace(GL_CCW);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Color4f(0.0f, 0.0f, 0.0f, kSetShadowAlpha);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::StencilFunc(GL_NOTEQUAL, 0, ~0u);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    gl::MatrixMode(GL_PROJECTION);
    gl::Disable(GL_DEPTH_TEST);
    gl::PushMatrix();
    gl::LoadIdentity();
    // The near plane is the single-precision 0.01 widened.
    gl::Perspective(45.0, ViewportAspect(), 0.01f, 100.0);
    DrawScreenQuad();

    gl::Disable(GL_STENCIL_TEST);
    gl::Enable(GL_DEPTH_TEST);
    gl::Enable(GL_TEXTURE_2D);
    gl::Enable(GL_ALPHA_TEST);
    gl::PopMatrix();
    gl::MatrixMode(GL_MODELVIEW);
}

// Flagged casters: the same counting with the depth functions swapped,
// alpha test and texturing left as they are while counting, darkened at 0.4
// with the depth test still on (its writes off).
void DrawFlaggedShadows(const Casters& casters)
{
    gl::Disable(GL_LIGHTING);
    gl::DepthMask(GL_FALSE);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_STENCIL_TEST);
    gl::CullFace(GL_BACK);
    gl::Enable(GL_CULL_FACE);
    gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl::StencilFunc(GL_ALWAYS, 1, ~0u);
    gl::FrontFace(GL_CCW);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    DrawVolumes(casters);

    gl::FrontFace(GL_CW);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    gl::DepthFunc(GL_LESS);
    DrawVolumes(casters);

    gl::DepthFunc(GL_LEQUAL);
    gl::FrontFace(GL_CCW);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::Disable(GL_ALPHA_TEST);
    gl::Color4f(0.0f, 0.0f, 0.0f, kFlaggedShadowAlpha);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::StencilFunc(GL_NOTEQUAL, 0, ~0u);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    gl::MatrixMode(GL_PROJECTION);
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Perspective(45.0, ViewportAspect(), 0.01f, 100.0);
    DrawScreenQuad();

    gl::Enable(GL_ALPHA_TEST);
    gl::PopMatrix();
    gl::MatrixMode(GL_MODELVIEW);
}

}  // namespace

Vector3 LightToObject(const SceneObject& object, const Vector3& light)
{
    if (!object.positionTrack) return light;
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Translatef(object.origin.x, object.origin.y, object.origin.z);
    if (object.rotationTrack) {
        gl::MultMatrixf(object.localSystem.Transposed().m);
        const AxisAngle& rotation = object.rotation;
        gl::Rotatef(rotation.degrees, rotation.x, rotation.y, rotation.z);
    }
    gl::Translatef(-object.position.x, -object.position.y, -object.position.z);
    gl::Translatef(light.x, light.y, light.z);
    GLfloat m[16];
    gl::GetFloatv(GL_MODELVIEW_MATRIX, m);
    gl::PopMatrix();
    return Vector3{m[12], m[13], m[14]};
}

void MarkFacing(const SceneObject& object, const Vector3& light)
{
    for (const MeshFace& face : object.faces)
        face.lit = Dot(Subtract(light, VertexPosition(object, face.a)), face.normal) >= 0.0f ? 1 : 0;
}

int DrawShadowVolume(const SceneObject& object, const Vector3& light)
{
    const bool pushed = PlaceObject(object, 1.0f, false);
    int edges = 0;
    for (const MeshFace& face : object.faces) {
        if (face.lit != 1) continue;
        const std::uint16_t corners[3] = {face.a, face.b, face.c};
        for (int side = 0; side < 3; ++side) {
            if (NeighbourFacing(object, face.neighbourFace[side])) continue;
            ExtrudeEdge(VertexPosition(object, corners[side]), VertexPosition(object, corners[(side + 1) % 3]), light);
            ++edges;
        }
    }
    if (pushed) gl::PopMatrix();
    return edges;
}

void DrawShadows(Show& show, const Scene& scene, const SceneCamera& camera)
{
    if (scene.lights.empty()) {
        if (FirstNote(show.render->lightlessShadowsNoted, scene))
            Log() << "WARNING : scene " << scene.fileName << ": no omni light casts its shadows\n";
        return;
    }
    Casters casters;
    if (!FindCasters(show, scene, camera, scene.lights[0].position, casters)) return;
    for (const auto& [object, light] : casters) MarkFacing(*object, light);
    // The current colour is pushed too, so that the darkening colour does
    // not outlive the pass.
    gl::PushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT | GL_CURRENT_BIT);
    if (camera.shadowSet != -1)
        DrawSetShadows(casters);
    else
        DrawFlaggedShadows(casters);
    gl::PopAttrib();
}

// Stencil shadows: light into caster coordinates, facing faces, silhouette
// volumes and the darkening pass in its two orders.
#include "render/shadows.h"
#include "script/show.h"

#include "common/log.h"
#include "render/render_state.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"
#include "scene/visibility.h"

#include <GL/gl.h>
#include <GL/glu.h>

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
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(farP.x, farP.y, farP.z);
    glVertex3f(q.x, q.y, q.z);
    glVertex3f(farQ.x, farQ.y, farQ.z);
    glEnd();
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
    glBegin(GL_TRIANGLE_STRIP);
    for (const GLfloat* corner : kScreenQuad) glVertex3fv(corner);
    glEnd();
}

// The darkening projection's aspect: the viewport's, which the window sets
// to the display size.
double ViewportAspect()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
}

// Casters of a shadow set: counted with the depth test GL_LESS for the front
// faces and GL_LEQUAL for the back faces, then darkened at 0.6 without the
// depth test.
void DrawSetShadows(const Casters& casters)
{
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glEnable(GL_STENCIL_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    glFrontFace(GL_CCW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawVolumes(casters);

    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glDepthFunc(GL_LEQUAL);
    DrawVolumes(casters);

    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0.0f, 0.0f, 0.0f, kSetShadowAlpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    glMatrixMode(GL_PROJECTION);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glLoadIdentity();
    // The near plane is the single-precision 0.01 widened.
    gluPerspective(45.0, ViewportAspect(), 0.01f, 100.0);
    DrawScreenQuad();

    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Flagged casters: the same counting with the depth functions swapped,
// alpha test and texturing left as they are while counting, darkened at 0.4
// with the depth test still on (its writes off).
void DrawFlaggedShadows(const Casters& casters)
{
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    glFrontFace(GL_CCW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    DrawVolumes(casters);

    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    glDepthFunc(GL_LESS);
    DrawVolumes(casters);

    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glColor4f(0.0f, 0.0f, 0.0f, kFlaggedShadowAlpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, ViewportAspect(), 0.01f, 100.0);
    DrawScreenQuad();

    glEnable(GL_ALPHA_TEST);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

Vector3 LightToObject(const SceneObject& object, const Vector3& light)
{
    if (!object.positionTrack) return light;
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(object.origin.x, object.origin.y, object.origin.z);
    if (object.rotationTrack) {
        glMultMatrixf(object.localSystem.Transposed().m);
        const AxisAngle& rotation = object.rotation;
        glRotatef(rotation.degrees, rotation.x, rotation.y, rotation.z);
    }
    glTranslatef(-object.position.x, -object.position.y, -object.position.z);
    glTranslatef(light.x, light.y, light.z);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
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
    if (pushed) glPopMatrix();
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
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT | GL_CURRENT_BIT);
    if (camera.shadowSet != -1)
        DrawSetShadows(casters);
    else
        DrawFlaggedShadows(casters);
    glPopAttrib();
}

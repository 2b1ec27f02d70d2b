// The GoToHell mesh: built once, deformed and drawn per frame in immediate
// mode, one GL_TRIANGLES batch per triangle.
#include "fx/gotohell.h"

#include "common/log.h"
#include "gl/gl.h"
#include "media/textures.h"
#include "script/show.h"

#include <cmath>

namespace {

// Every triangle as its own batch, in index order, its corners in stored
// order.
void DrawGoToHellMesh(GoToHellMesh& mesh)
{
    for (const auto& triangle : mesh.triangles) {
        gl::Begin(GL_TRIANGLES);
        for (std::int32_t k : triangle) {
            const Vector3& p = mesh.positions[static_cast<std::size_t>(k)];
            const Vector3& rest = mesh.restPositions[static_cast<std::size_t>(k)];
            // Blue falls off fastest towards the sunken centre: a red cast.
            gl::Color3f(1.0f + 0.5f * p.z, 1.0f + 0.75f * p.z, 1.0f + 1.25f * p.z);
            // Texture coordinates come from the undeformed layout, mapped from -1..1 to 0..1, so
            // the picture stays pinned to the mesh while it deforms: corner (1,1) samples (1,1)
            // and the centre samples (0.5,0.5).
            gl::TexCoord2f((rest.x + 1.0f) / 2.0f, (rest.y + 1.0f) / 2.0f);
            gl::Vertex3f(p.x, p.y, p.z);
        }
        gl::End();
    }
}

}  // namespace

bool BuildGoToHellMesh(GoToHellMesh& built, std::int32_t rings, std::int32_t segments)
{
    // The product is taken in 64 bits so that large script values cannot overflow before the cap
    // is checked: 65536 rings of 65536 segments would overflow a 32-bit int.
    if (rings < 1 || segments < 2 || std::int64_t{rings} * segments > kMaxGoToHellRingVertices) {
        Log() << "ERROR : PrepareGoToHell: " << rings << " rings of " << segments
              << " segments make no mesh (at least 1 ring, 2 segments, " << kMaxGoToHellRingVertices
              << " ring vertices at most)\n";
        return false;
    }
    const std::int32_t R = rings, S = segments;
    // The mesh is built in a local and moved into `built` only at the end.
    GoToHellMesh mesh;
    mesh.rings = R;
    mesh.segments = S;
    mesh.restPositions.resize(static_cast<std::size_t>(R) * S + 4);
    mesh.positions.resize(mesh.restPositions.size());
    // The strips take 2*(R-1)*S, the fan S and the corner triangles 4: R = 2, S = 4 gives 8 + 4 +
    // 4 = 16.
    mesh.triangles.resize(static_cast<std::size_t>(2 * (R - 1)) * S + S + 4);

    constexpr double kPi = 3.141592653589793;
    for (std::int32_t i = 0; i < R; ++i)
        for (std::int32_t j = 0; j < S; ++j) {
            const double a = 2.0 * kPi * j / S;
            // The 0.001 keeps ring 0 off the origin, so its vertices have a direction for the
            // deformation to push along. For R = 10, ring 0 has radius 0.0001 and ring 9 has
            // radius 0.9001.
            const double r = (i + 0.001) / R;
            mesh.restPositions[static_cast<std::size_t>(i) * S + j].Set(std::cos(a) * r, std::sin(a) * r, 0.0);
        }
    const std::int32_t corner = R * S;
    mesh.restPositions[corner + 0].Set(1.0, 1.0, 0.0);
    mesh.restPositions[corner + 1].Set(-1.0, 1.0, 0.0);
    mesh.restPositions[corner + 2].Set(-1.0, -1.0, 0.0);
    mesh.restPositions[corner + 3].Set(1.0, -1.0, 0.0);

    auto& t = mesh.triangles;
    for (std::int32_t i = 0; i + 1 < R; ++i)
        for (std::int32_t j = 0; j < S; ++j) {
            // The last segment joins back to segment 0 to close the ring.
            const std::int32_t next = (j + 1) % S;
            // Each quad between rings i and i+1 becomes two triangles at 2*(i*S + j).
            const std::size_t k = 2 * (static_cast<std::size_t>(i) * S + j);
            t[k] = {i * S + j, i * S + next, (i + 1) * S + j};
            t[k + 1] = {(i + 1) * S + j, (i + 1) * S + next, i * S + next};
        }
    // The outer ring's quarters each fan to the corner they face.
    const std::int32_t outer = (R - 1) * S;
    // For S = 8: quarter 2, half 4, threeQuarters 6. Segments 0-1 (0 to 90 degrees) fan to corner
    // (1,1), segments 2-3 to (-1,1), and so on.
    const std::int32_t quarter = S >> 2, half = S >> 1, threeQuarters = 3 * S / 4;
    const std::size_t fan = 2 * static_cast<std::size_t>(R - 1) * S;
    for (std::int32_t j = 0; j < S; ++j) {
        const std::int32_t q = j < quarter ? 0 : j < half ? 1 : j < threeQuarters ? 2 : 3;
        t[fan + j] = {outer + j, outer + (j + 1) % S, corner + q};
    }
    const std::size_t corners = fan + S;
    // Each triangle spans two neighbouring corners and the outer vertex where their quarters meet,
    // closing the gap between two fans.
    t[corners + 0] = {corner, corner + 1, outer + quarter};
    t[corners + 1] = {corner + 1, corner + 2, outer + half};
    t[corners + 2] = {corner + 2, corner + 3, outer + threeQuarters};
    t[corners + 3] = {corner + 3, corner, outer};

    built = std::move(mesh);
    return true;
}

void DeformGoToHellMesh(GoToHellMesh& mesh, double depth)
{
    const std::int32_t R = mesh.rings, S = mesh.segments;
    for (std::int32_t i = 0; i < R; ++i) {
        // Inner rings are pushed harder. With R = 4 and depth 1000, ring 0 gets push 2 (h ≈ 1.41)
        // and ring 3 gets push 1 (h = 1).
        const double push = std::sqrt(R - i) * depth / 1000.0;
        const double h = push > 0.0 ? std::sqrt(push) : 0.0;
        for (std::int32_t j = 0; j < S; ++j) {
            const std::size_t k = static_cast<std::size_t>(i) * S + j;
            const Vector3& p = mesh.restPositions[k];
            // Normalize works on a copy, so restPositions keeps the undeformed layout for the next
            // frame and for the texture coordinates.
            Vector3 moved = Add(p, Scale(Vector3(p).Normalize(), h));
            // Depth grows towards the centre. At depth 1000, z is -10 at radius 0 and about -1 at
            // radius 0.9.
            moved.z = static_cast<float>(-depth / ((Length(p) + 0.1) * 1000.0));
            mesh.positions[k] = moved;
        }
    }
    for (std::size_t k = static_cast<std::size_t>(R) * S; k < mesh.restPositions.size(); ++k) {
        const Vector3& p = mesh.restPositions[k];
        mesh.positions[k] = Add(p, Scale(Vector3(p).Normalize(), depth / 1000.0));
    }
}

void* ProcPrepareGoToHell(ProcContext& ctx, ParamBlock* params)
{
    // The result is ignored: a refusal is logged inside and leaves the earlier mesh.
    BuildGoToHellMesh(*ctx.show.goToHell, IntParam(params, 0), IntParam(params, 1));
    return nullptr;
}

void* ProcGoToHell(ProcContext& ctx, ParamBlock* params)
{
    // A built mesh always has at least one ring, so 0 means PrepareGoToHell has not succeeded.
    if (ctx.show.goToHell->rings == 0) {
        Log() << "ERROR : GoToHell: no *ctx.show.goToHell, PrepareGoToHell has not run\n";
        return nullptr;
    }
    const std::int32_t depth = IntParam(params, 0);

    gl::MatrixMode(GL_PROJECTION);
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Perspective(45.0, 1.3333333333333333, 0.01, 100.0);
    gl::MatrixMode(GL_MODELVIEW);
    gl::PushMatrix();
    gl::LoadIdentity();
    gl::Disable(GL_LIGHTING);
    gl::Disable(GL_CULL_FACE);
    gl::Translatef(0.0f, 0.0f, -1.5f);

    DeformGoToHellMesh(*ctx.show.goToHell, depth);
    // An unbound texture only skips the draw; the state below is still restored.
    const bool bound = BindTextureIndex(*ctx.show.textures, IntParam(params, 1));
    gl::Enable(GL_TEXTURE_2D);
    if (bound) DrawGoToHellMesh(*ctx.show.goToHell);

    // The depth buffer is cleared so later drawing is not hidden behind the funnel's depths.
    gl::Disable(GL_DEPTH_TEST);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::MatrixMode(GL_TEXTURE);
    gl::LoadIdentity();
    gl::MatrixMode(GL_PROJECTION);
    gl::PopMatrix();
    gl::MatrixMode(GL_MODELVIEW);
    gl::PopMatrix();
    gl::Enable(GL_DEPTH_TEST);
    return nullptr;
}

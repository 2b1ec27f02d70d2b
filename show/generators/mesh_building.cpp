// Mesh builders for the show's scene generator.
#include "mesh_building.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// One full turn in radians, so that a parameter running from 0 to 1 sweeps once around a circle.
constexpr double kTurn = 2.0 * M_PI;

// The file's vertex and face counts and indices are 16-bit.
constexpr std::size_t kMaxMeshItems = std::numeric_limits<std::uint16_t>::max();

double MixScalar(double p, double q, double t)
{
    return (1.0 - t) * p + t * q;
}

// Called before each append with the current count. A count below 65535 passes, so the newest
// index is at most 65534 and fits the 16-bit casts made by callers. At 65535 the generator prints
// to stderr and exits with status 1.
void RequireRoom(std::size_t count, const char* what)
{
    if (count < kMaxMeshItems) return;
    std::fprintf(stderr, "make_show_scenes: a mesh has more than %zu %s\n", kMaxMeshItems, what);
    std::exit(1);
}

}  // namespace

Vector3 V(double x, double y, double z)
{
    return Vector3{float(x), float(y), float(z)};
}

Vector3 Mix(const Vector3& p, const Vector3& q, double t)
{
    return V(MixScalar(p.x, q.x, t), MixScalar(p.y, q.y, t), MixScalar(p.z, q.z, t));
}

std::uint16_t AddVertex(MeshBuild& mesh, const Vector3& position, double u, double v)
{
    // The check comes before the push, so the size − 1 returned below always fits in 16 bits.
    RequireRoom(mesh.vertices.size(), "vertices");
    mesh.vertices.push_back(position);
    mesh.texCoords.push_back({float(u), float(v)});
    return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
}

void AddFace(MeshBuild& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    RequireRoom(mesh.faces.size(), "faces");
    // A linear search by material name. Groups stay in the order their material first received a
    // face, and each group records face indices, not vertex indices.
    auto group = std::find_if(mesh.groups.begin(), mesh.groups.end(),
                              [&](const SceneFileGroup& g) { return g.material == mesh.material; });
    if (group == mesh.groups.end()) group = mesh.groups.insert(mesh.groups.end(), SceneFileGroup{mesh.material, {}});
    group->faces.push_back(static_cast<std::uint16_t>(mesh.faces.size()));
    mesh.faces.push_back({a, b, c, 0});
}

void AddFaceFacing(MeshBuild& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c, const Vector3& outside)
{
    const Vector3& pa = mesh.vertices[a];
    // The face normal (b − a) × (c − a). A negative dot product with `outside` means the corners
    // run clockwise seen from there, so b and c are swapped. A zero dot product, from a degenerate
    // face or one edge-on to `outside`, keeps the given order.
    const Vector3 normal = Cross(Subtract(mesh.vertices[b], pa), Subtract(mesh.vertices[c], pa));
    if (Dot(normal, outside) < 0)
        AddFace(mesh, a, c, b);
    else
        AddFace(mesh, a, b, c);
}

void AddSurface(MeshBuild& mesh, const Surface& surface)
{
    const int columns = surface.cellsA + 1;
    // Taken before any vertex is appended, so the grid's indices are offset past the vertices the
    // mesh already holds.
    const std::size_t first = mesh.vertices.size();
    for (int j = 0; j <= surface.cellsB; ++j)
        for (int i = 0; i < columns; ++i) {
            // The grid is row-major: row j for each b, column i for each a, with (cellsA + 1) ×
            // (cellsB + 1) vertices. The uv call still receives a = 1 on the wrapped seam.
            const double a = double(i) / surface.cellsA, b = double(j) / surface.cellsB;
            const auto uv = surface.uv(a, b);
            AddVertex(mesh, surface.point(surface.wrapA && i == surface.cellsA ? 0.0 : a, b), uv[0], uv[1]);
        }
    // For example, with cellsA = 2 there are 3 columns, so corner(1, 1) = first + 4. The cast
    // keeps the value because AddVertex has already stopped the generator if the mesh outgrew
    // 16-bit indices.
    auto corner = [&](int i, int j) { return static_cast<std::uint16_t>(first + std::size_t(j) * columns + i); };
    for (int j = 0; j < surface.cellsB; ++j)
        for (int i = 0; i < surface.cellsA; ++i) {
            // Each cell p, q, r, s is split along the p–r diagonal. Flipping swaps the last two
            // corners of both triangles, which reverses their winding.
            const std::uint16_t p = corner(i, j), q = corner(i + 1, j), r = corner(i + 1, j + 1), s = corner(i, j + 1);
            if (surface.flip) {
                AddFace(mesh, p, r, q);
                AddFace(mesh, p, s, r);
            } else {
                AddFace(mesh, p, q, r);
                AddFace(mesh, p, r, s);
            }
        }
}

int CellsAlong(double length, double cell)
{
    // Rounds to the nearest count, with halves rounding away from zero, and never returns less
    // than 1. For example, length 5 with cell 2 gives 2.5 → 3, and length 0.4 with cell 2 gives 0
    // → 1.
    return std::max(1, int(std::lround(length / cell)));
}

void AddPanel(MeshBuild& mesh, const Vector3& origin, const Vector3& u, const Vector3& v, double cell, double tile)
{
    const double lengthU = Length(u), lengthV = Length(v);
    const Vector3 endU = Add(origin, u), endV = Add(origin, v), far = Add(endU, v);
    // Mixing the four corners bilinearly gives exactly origin + a·u + b·v for this parallelogram.
    // The corners themselves come out exact, so adjoining panels meet.
    AddSurface(mesh, {[&](double a, double b) { return Mix(Mix(origin, endU, a), Mix(endV, far, a), b); },
                      [&](double a, double b) { return std::array<double, 2>{a * lengthU / tile, b * lengthV / tile}; },
                      CellsAlong(lengthU, cell), CellsAlong(lengthV, cell)});
}

void AddBox(MeshBuild& mesh, const Box& box)
{
    const double x[2] = {box.low.x, box.high.x}, y[2] = {box.low.y, box.high.y}, z[2] = {box.low.z, box.high.z};
    // The turn is converted from degrees to radians once, and its cosine and sine are shared by
    // every side.
    const double angle = box.turn * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
    // Each side: the axis it faces along (0 x, 1 y, 2 z) and at which end,
    // and the axes and directions of its u and v so that u × v points out.
    struct Side {
        BoxSide flag;
        int fixedAxis, fixedEnd;
        int axisU, fromU;  // fromU: the end u starts at
        int axisV, fromV;
    };
    // Worked check: the bottom holds z at low, with u along y and v along x, so ŷ × x̂ = −ẑ points
    // down. The top uses x̂ × ŷ = +ẑ. South uses x̂ × ẑ = −ŷ.
    const Side sides[] = {
        {kBoxBottom, 2, 0, 1, 0, 0, 0}, {kBoxTop, 2, 1, 0, 0, 1, 0},  {kBoxSouth, 1, 0, 0, 0, 2, 0},
        {kBoxEast, 0, 1, 1, 0, 2, 0},   {kBoxNorth, 1, 1, 0, 1, 2, 0}, {kBoxWest, 0, 0, 1, 1, 2, 0},
    };
    // ends[axis][0] is the low coordinate and ends[axis][1] the high one, indexed by the table's
    // axis and end numbers.
    const double* ends[3] = {x, y, z};
    for (const Side& side : sides) {
        if (!(box.sides & side.flag)) continue;
        // The absolute value keeps the cell count and texture scale positive even if low exceeds
        // high on an axis.
        const double lengthU = std::abs(ends[side.axisU][1] - ends[side.axisU][0]);
        const double lengthV = std::abs(ends[side.axisV][1] - ends[side.axisV][0]);
        auto point = [&](double a, double b) {
            double p[3];
            p[side.fixedAxis] = ends[side.fixedAxis][side.fixedEnd];
            p[side.axisU] = MixScalar(ends[side.axisU][side.fromU], ends[side.axisU][1 - side.fromU], a);
            p[side.axisV] = MixScalar(ends[side.axisV][side.fromV], ends[side.axisV][1 - side.fromV], b);
            // Rotates counter-clockwise about the pivot in the horizontal plane; z is left
            // unchanged.
            const double dx = p[0] - box.pivotX, dy = p[1] - box.pivotY;
            return V(box.pivotX + c * dx - s * dy, box.pivotY + s * dx + c * dy, p[2]);
        };
        auto uv = [&](double a, double b) {
            if (box.tile <= 0) return std::array<double, 2>{a, b};
            return std::array<double, 2>{a * lengthU / box.tile, b * lengthV / box.tile};
        };
        AddSurface(mesh, {point, uv, CellsAlong(lengthU, box.cell), CellsAlong(lengthV, box.cell)});
    }
}

void AddTube(MeshBuild& mesh, const Tube& tube)
{
    // Here a runs around and b runs up. ∂/∂a is the counter-clockwise tangent and ∂/∂b points
    // mostly up, so their cross product points away from the axis. `inward` is passed as the flip
    // flag.
    AddSurface(mesh, {[&](double a, double b) {
                          const double r = MixScalar(tube.r0, tube.r1, b);
                          return V(tube.cx + r * std::cos(kTurn * a), tube.cy + r * std::sin(kTurn * a),
                                   MixScalar(tube.z0, tube.z1, b));
                      },
                      [&](double a, double b) {
                          // The vertical texture coordinate comes from absolute height, not from
                          // b, so stacked tubes with the same tileV continue the picture across
                          // their joins.
                          return std::array<double, 2>{a * tube.turnsU, MixScalar(tube.z0, tube.z1, b) / tube.tileV};
                      },
                      tube.sides, tube.rings, true, tube.inward});
}

void AddRing(MeshBuild& mesh, const Ring& ring)
{
    auto point = [&](double angle, double r) {
        return V(ring.cx + r * std::cos(angle), ring.cy + r * std::sin(angle), ring.z);
    };
    auto uv = [&](const Vector3& p) {
        return std::array<double, 2>{(p.x - ring.originU) / ring.tile, (p.y - ring.originV) / ring.tile};
    };
    int rings = ring.rings;
    double rInner = ring.rInner;
    if (rInner <= 0) {
        // The centre fan: a surface would put a ring of coincident vertices
        // there, whose zero-area faces have no normal.
        const double r1 = ring.rOuter / ring.rings;
        const Vector3 centre = V(ring.cx, ring.cy, ring.z);
        const auto centreUv = uv(centre);
        const std::uint16_t middle = AddVertex(mesh, centre, centreUv[0], centreUv[1]);
        std::vector<std::uint16_t> rim;
        for (int i = 0; i < ring.sides; ++i) {
            const Vector3 p = point(kTurn * (double(i) / ring.sides), r1);
            const auto pUv = uv(p);
            rim.push_back(AddVertex(mesh, p, pUv[0], pUv[1]));
        }
        for (int i = 0; i < ring.sides; ++i) {
            const std::uint16_t a = rim[std::size_t(i)], b = rim[std::size_t((i + 1) % ring.sides)];
            // Rim vertices advance counter-clockwise seen from above, so middle, a, b faces up.
            if (ring.up)
                AddFace(mesh, middle, a, b);
            else
                AddFace(mesh, middle, b, a);
        }
        // With a single ring the fan is the whole disc. Otherwise the surface starts at the fan's
        // rim with one ring fewer; its vertices there are new, not the fan's.
        if (--rings == 0) return;
        rInner = r1;
    }
    // Around (a) then outwards (b): a × b points down.
    auto at = [&](double a, double b) { return point(kTurn * a, MixScalar(rInner, ring.rOuter, b)); };
    // Because a × b points down, `up` is passed as the flip flag. Texture coordinates are
    // recomputed from each point, so the planar mapping stays continuous across the seam.
    AddSurface(mesh, {at, [&](double a, double b) { return uv(at(a, b)); }, ring.sides, rings, true, ring.up});
}

void AddColumn(MeshBuild& mesh, const ColumnShape& column)
{
    // The tile is the shaft's circumference, so the picture wraps once around the shaft at the
    // default turnsU, repeats upward at the same scale, and the blocks reuse that scale.
    const double x = column.x, y = column.y, tile = kTurn * column.radius;
    const double shaftLow = column.bottom + column.baseHeight;
    const double shaftHigh = column.bottom + column.height - column.capitalHeight;
    AddBox(mesh, {.low = V(x - column.base, y - column.base, column.bottom),
                  .high = V(x + column.base, y + column.base, shaftLow),
                  .sides = kBoxAll & ~kBoxBottom,
                  .cell = 2.0,
                  .tile = tile});
    AddTube(mesh, {.cx = x, .cy = y, .z0 = shaftLow, .z1 = shaftHigh, .r0 = column.radius, .r1 = column.topRadius,
                   .sides = column.sides, .rings = column.rings, .tileV = tile});
    // The capital keeps the Box default of all six sides, bottom included; only the base leaves
    // its bottom out.
    AddBox(mesh, {.low = V(x - column.capital, y - column.capital, shaftHigh),
                  .high = V(x + column.capital, y + column.capital, column.bottom + column.height),
                  .cell = 2.0,
                  .tile = tile});
}

// The hall: a marble floor 24 × 16 at z = -7 under a stone ceiling at
// z = +1 with a round opening above the floor's emblem; two rows of five
// columns along the nave, four pedestals round the emblem, a bronze
// sculpture on a plinth at the east end, three lamps. The hall is drawn with
// baked lightmaps, from the camera flight and from the fixed flight view,
// which looks from the scene's origin straight down onto the emblem.
#include "show_scenes.h"

#include "scene_assembly.h"

#include <cmath>

namespace {

constexpr double kFloor = -7.0, kCeiling = 1.0;
constexpr double kHalfLength = 12.0, kHalfWidth = 8.0;  // along x and y
constexpr double kOculusRadius = 2.0;
constexpr double kEmblemRadius = 2.5, kEmblemLift = 0.05;
constexpr double kColumnRow = 4.5;  // the rows stand at y = ±kColumnRow
constexpr double kColumnRadius = 0.5;
constexpr double kSculptureX = 7.0;

// Scene units per repeat of each texture.
constexpr double kMarbleTile = 4.0, kStoneTile = 4.0;

constexpr std::int32_t kFlightFrames = 480;  // 16 s at 30 frames a second
constexpr float kFlightFov = 60.0f;

MeshBuild Floor()
{
    MeshBuild mesh{.material = "Marble"};
    AddPanel(mesh, V(-kHalfLength, -kHalfWidth, kFloor), V(2 * kHalfLength, 0, 0), V(0, 2 * kHalfWidth, 0), 1.0,
             kMarbleTile);
    return mesh;
}

// The inlay, with its picture once over the disc. It lies a little above
// the floor: the camera's near plane of 0.001 leaves the depth buffer about
// 0.03 units of resolution at the 24 units from which the flight's end
// looks down, and a thinner gap would let the floor show through.
MeshBuild Emblem()
{
    MeshBuild mesh{.material = "Emblem"};
    AddRing(mesh, {.z = kFloor + kEmblemLift, .rOuter = kEmblemRadius, .sides = 32, .rings = 3, .originU = -kEmblemRadius,
                   .originV = -kEmblemRadius, .tile = 2 * kEmblemRadius});
    return mesh;
}

// One wall facing into the hall: from `start` along `along`, floor to
// ceiling.
MeshBuild Wall(const Vector3& start, const Vector3& along)
{
    MeshBuild mesh{.material = "Stone"};
    AddPanel(mesh, start, along, V(0, 0, kCeiling - kFloor), 2.0, kStoneTile);
    return mesh;
}

// The ceiling, facing down: four bands of cells round a square of side 8
// about the middle, and in that square a ring from its edge in to the
// oculus. The ring's outer points are the bands' corner points along the
// square, so the two meet without gaps.
MeshBuild Ceiling()
{
    MeshBuild mesh{.material = "Stone"};
    constexpr double kSquare = 4.0;  // half side of the middle square
    constexpr double kCell = 2.0;
    const double L = kHalfLength, W = kHalfWidth, z = kCeiling;
    // u along y and v along x: u × v points down.
    auto band = [&](double x0, double x1, double y0, double y1) {
        AddPanel(mesh, V(x0, y0, z), V(0, y1 - y0, 0), V(x1 - x0, 0, 0), kCell, kStoneTile);
    };
    band(-L, L, kSquare, W);
    band(-L, L, -W, -kSquare);
    band(-L, -kSquare, -kSquare, kSquare);
    band(kSquare, L, -kSquare, kSquare);

    // The square's edge points every kCell, counter-clockwise from its
    // south-east corner, and two circles of twice as many points from the
    // same angle: half way in, and the oculus. The texture continues the
    // bands' (u from y, v from x).
    const Vector3 down = V(0, 0, -1);
    auto vertex = [&](double x, double y) { return AddVertex(mesh, V(x, y, z), y / kStoneTile, x / kStoneTile); };
    const int perSide = int(2 * kSquare / kCell);
    const Vector3 corners[4] = {V(kSquare, -kSquare, z), V(kSquare, kSquare, z), V(-kSquare, kSquare, z),
                                V(-kSquare, -kSquare, z)};
    std::vector<std::uint16_t> outer;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < perSide; ++k) {
            const Vector3 p = Mix(corners[side], corners[(side + 1) % 4], double(k) / perSide);
            outer.push_back(vertex(p.x, p.y));
        }
    const int around = 2 * int(outer.size());
    constexpr double kHalfWay = (kSquare + kOculusRadius) / 2;
    std::vector<std::uint16_t> middle, inner;
    for (int j = 0; j < around; ++j) {
        const double angle = -M_PI / 4 + 2 * M_PI * j / around;
        middle.push_back(vertex(kHalfWay * std::cos(angle), kHalfWay * std::sin(angle)));
        inner.push_back(vertex(kOculusRadius * std::cos(angle), kOculusRadius * std::sin(angle)));
    }
    auto m = [&](int j) { return middle[std::size_t(j % around)]; };
    auto n = [&](int j) { return inner[std::size_t(j % around)]; };
    const int count = int(outer.size());
    for (int i = 0; i < count; ++i) {
        const std::uint16_t o0 = outer[std::size_t(i)], o1 = outer[std::size_t((i + 1) % count)];
        AddFaceFacing(mesh, o0, m(2 * i), m(2 * i + 1), down);
        AddFaceFacing(mesh, o0, m(2 * i + 1), o1, down);
        AddFaceFacing(mesh, o1, m(2 * i + 1), m(2 * i + 2), down);
    }
    for (int j = 0; j < around; ++j) {
        AddFaceFacing(mesh, m(j), m(j + 1), n(j + 1), down);
        AddFaceFacing(mesh, m(j), n(j + 1), n(j), down);
    }
    return mesh;
}

// A column on a square base under a square capital that meets the ceiling.
MeshBuild Column(double x, double y)
{
    MeshBuild mesh{.material = "Column"};
    AddColumn(mesh, {.x = x, .y = y, .bottom = kFloor, .height = kCeiling - kFloor, .radius = kColumnRadius,
                     .topRadius = kColumnRadius, .base = 0.65, .baseHeight = 0.5, .capital = 0.65,
                     .capitalHeight = 0.5, .sides = 12, .rings = 2});
    return mesh;
}

// A short round pillar under a square slab.
MeshBuild Pedestal(double x, double y)
{
    MeshBuild mesh{.material = "Stone"};
    constexpr double kHeight = 0.9, kSlab = 0.42, kSlabHeight = 0.15;
    AddTube(mesh, {.cx = x, .cy = y, .z0 = kFloor, .z1 = kFloor + kHeight, .r0 = 0.32, .r1 = 0.28, .sides = 12,
                   .tileV = 2.0});
    AddBox(mesh, {.low = V(x - kSlab, y - kSlab, kFloor + kHeight),
                  .high = V(x + kSlab, y + kSlab, kFloor + kHeight + kSlabHeight),
                  .sides = kBoxAll,
                  .cell = 1.0,
                  .tile = 2.0});
    return mesh;
}

constexpr double kPlinthTop = kFloor + 0.6;

MeshBuild Plinth()
{
    MeshBuild mesh{.material = "Stone"};
    AddBox(mesh, {.low = V(kSculptureX - 0.6, -0.6, kFloor),
                  .high = V(kSculptureX + 0.6, 0.6, kPlinthTop),
                  .sides = kBoxAll & ~kBoxBottom,
                  .cell = 1.2,
                  .tile = 1.2});
    return mesh;
}

// A square shaft that narrows and turns a quarter turn as it rises, holding
// an upright ring across the nave, so the flight looks through it.
MeshBuild Sculpture()
{
    MeshBuild mesh{.material = "Bronze"};
    constexpr double kShaftHeight = 1.0;
    const double top = kPlinthTop + kShaftHeight;
    auto corner = [&](int k, double b) {
        const double half = 0.32 + (0.2 - 0.32) * b;
        const double angle = M_PI / 4 + k * M_PI / 2 + b * M_PI / 2;
        return V(kSculptureX + half * std::sqrt(2.0) * std::cos(angle), half * std::sqrt(2.0) * std::sin(angle),
                 kPlinthTop + b * kShaftHeight);
    };
    for (int k = 0; k < 4; ++k)
        AddSurface(mesh, {[&](double a, double b) { return Mix(corner(k, b), corner(k + 1, b), a); },
                          [&](double a, double b) {
                              return std::array<double, 2>{a * 0.5, b * kShaftHeight / 2.0};
                          },
                          1, 6});
    std::uint16_t cap[4];
    for (int k = 0; k < 4; ++k) {
        const Vector3 p = corner(k, 1.0);
        cap[k] = AddVertex(mesh, p, p.x / 2.0, p.y / 2.0);
    }
    AddFaceFacing(mesh, cap[0], cap[1], cap[2], V(0, 0, 1));
    AddFaceFacing(mesh, cap[0], cap[2], cap[3], V(0, 0, 1));

    // The ring stands in the y-z plane, resting on the shaft.
    constexpr double kMajor = 0.42, kMinor = 0.09;
    const Vector3 centre = V(kSculptureX, 0, top + kMajor + kMinor - 0.04);
    AddSurface(mesh, {[&](double a, double b) {
                          const double around = 2 * M_PI * a, across = 2 * M_PI * b;
                          const double r = kMajor + kMinor * std::cos(across);
                          return V(centre.x + kMinor * std::sin(across), centre.y + r * std::cos(around),
                                   centre.z + r * std::sin(around));
                      },
                      [](double a, double b) { return std::array<double, 2>{a * 2.0, b * 0.5}; }, 16, 8, true});
    return mesh;
}

// The flight: in low through the west end looking east down the nave,
// weaving between the column rows past the emblem; three quarters round the
// sculpture looking at it (frames 180-360), from its west side by the south
// and the east to the north; then away towards the emblem and up through
// the oculus, looking down (from frame 360 on the ceiling is never in
// view), to end above the roof looking down into the hall with the nave
// upright in the picture. The camera is never straight above its target: a
// view straight down has no up direction.
std::vector<CameraKey> FlightKeys()
{
    std::vector<CameraKey> keys = {
        {0, V(-11.0, 0.0, -5.6), V(0.0, 0.0, -5.4)},
        {60, V(-6.5, -2.0, -5.0), V(3.0, 0.5, -5.5)},
        {120, V(-0.5, 0.9, -4.4), V(6.5, 0.0, -5.5)},
    };
    // Anticlockwise seen from above, close enough to pass inside the
    // columns.
    const Vector3 look = V(kSculptureX, 0.0, -5.5);
    constexpr double kRadius = 3.2, kHeight = -4.2;
    constexpr int kSteps = 9;  // of 30 degrees
    for (int k = 0; k <= kSteps; ++k) {
        const double angle = M_PI + M_PI / 6 * k;
        keys.push_back({180 + 20 * k, V(kSculptureX + kRadius * std::cos(angle), kRadius * std::sin(angle), kHeight),
                        look});
    }
    keys.push_back({400, V(3.5, 1.5, -2.0), V(-0.2, 0.0, kFloor)});
    keys.push_back({440, V(-0.1, 0.05, kCeiling), V(-0.9, 0.0, kFloor)});
    keys.push_back({kFlightFrames, V(3.5, 0.0, 14.0), V(0.0, 0.0, kFloor)});
    return keys;
}

}  // namespace

ShowScene HallScene()
{
    ShowScene show;
    show.fileName = "hall.3ds";
    SceneFile& scene = show.file;
    scene.ambientFloats = V(0.06, 0.06, 0.06);
    scene.materials = {
        {"Marble", {}, "marble.jpg"}, {"Emblem", {}, "emblem.tga"}, {"Stone", {}, "stone.tga"},
        {"Column", {}, "column.tga"}, {"Bronze", {}, "bronze.tga"},
    };

    const double L = kHalfLength, W = kHalfWidth, H = 2 * kHalfWidth;
    AddMeshObject(scene, "Floor", Floor());
    AddMeshObject(scene, "Emblem", Emblem());
    AddMeshObject(scene, "WallNorth", Wall(V(-L, W, kFloor), V(2 * L, 0, 0)));
    AddMeshObject(scene, "WallEast", Wall(V(L, W, kFloor), V(0, -H, 0)));
    AddMeshObject(scene, "WallSouth", Wall(V(L, -W, kFloor), V(-2 * L, 0, 0)));
    AddMeshObject(scene, "WallWest", Wall(V(-L, -W, kFloor), V(0, H, 0)));
    AddMeshObject(scene, "Ceiling", Ceiling());
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k)
            AddMeshObject(scene, "Column" + std::to_string(row * 5 + k + 1),
                          Column(-8.0 + 4.0 * k, row == 0 ? -kColumnRow : kColumnRow));
    // Round the emblem, 25 degrees either side of the nave: the flight
    // view, letterboxed to a wide picture, shows them at its sides.
    const double sideX = 3.9 * std::cos(25 * M_PI / 180), sideY = 3.9 * std::sin(25 * M_PI / 180);
    const double pedestals[4][2] = {{sideX, sideY}, {-sideX, sideY}, {-sideX, -sideY}, {sideX, -sideY}};
    for (int k = 0; k < 4; ++k)
        AddMeshObject(scene, "Pedestal" + std::to_string(k + 1), Pedestal(pedestals[k][0], pedestals[k][1]));
    AddMeshObject(scene, "Plinth", Plinth());
    AddMeshObject(scene, "Sculpture", Sculpture());

    AddOmniLight(scene, "LampWest", V(-7, 0, -2), V(1.0, 0.75, 0.45));
    // Beside the sculpture rather than above it, so that the sides the
    // camera circles are lit: one from the south-east, one from the north.
    AddOmniLight(scene, "LampEast", V(9.5, -2.5, -2.5), V(0.45, 0.6, 1.0));
    AddOmniLight(scene, "LampNorth", V(6.0, 3.2, -2.5), V(0.6, 0.55, 0.5));
    AddOmniLight(scene, "LampCentre", V(0, 0, -3.5), V(0.8, 0.8, 0.8));

    scene.keyframer = true;
    scene.segment = std::array<std::int32_t, 2>{0, kFlightFrames};
    AddCamera(scene, "Flight", FlightKeys(), kFlightFov);

    show.lists.push_back({"hall_open.txt", MeshNames(scene, {"Ceiling"})});
    return show;
}

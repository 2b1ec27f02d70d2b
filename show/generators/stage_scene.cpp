// The stage: a tiled floor 16 × 16 at z = 0 with a low wall at its back,
// drawn in the lit mode with stencil shadows from the light "Sun" circling
// above. Casters stand apart on the floor so that each shadow reads on its
// own: three crates, two columns, the turning "Rotor" in the middle and the
// "Brazier" bowl that carries the show's fire. Above the rotor floats
// "Glass", drawn only see-through over the picture.
//
// The casters stand a hair above the floor (kCasterLift): the walls of their
// shadow volumes would otherwise start in the floor's own plane, where the
// depth test decides pixel by pixel and speckles the shadows' edges.
#include "show_scenes.h"

#include "scene_assembly.h"
#include "scene/scene.h"

#include <cmath>

namespace {

constexpr double kHalf = 8.0;            // the floor runs from -kHalf to kHalf in x and y
constexpr std::int32_t kFrames = 360;    // 12 s at 30 frames a second
constexpr float kOrbitFov = 60.0f;
constexpr double kCrateSide = 1.5;
constexpr double kCasterLift = 0.5 / kSceneScale;  // half a unit of the file

MeshBuild Floor()
{
    MeshBuild mesh{.material = "Tiles"};
    AddPanel(mesh, V(-kHalf, -kHalf, 0), V(2 * kHalf, 0, 0), V(0, 2 * kHalf, 0), 1.0, 2.0);
    return mesh;
}

MeshBuild BackWall()
{
    MeshBuild mesh{.material = "Stone"};
    AddBox(mesh, {.low = V(-kHalf, kHalf - 0.5, 0),
                  .high = V(kHalf, kHalf, 1.6),
                  .sides = kBoxAll & ~kBoxBottom,
                  .cell = 1.0,
                  .tile = 2.0});
    return mesh;
}

// A closed crate standing on the floor, its boards once over each side.
MeshBuild Crate(double x, double y, double turn)
{
    MeshBuild mesh{.material = "Wood"};
    const double h = kCrateSide / 2;
    AddBox(mesh, {.low = V(x - h, y - h, kCasterLift),
                  .high = V(x + h, y + h, kCasterLift + kCrateSide),
                  .turn = turn,
                  .pivotX = x,
                  .pivotY = y,
                  .cell = kCrateSide});
    return mesh;
}

MeshBuild Column(double x, double y)
{
    MeshBuild mesh{.material = "Column"};
    AddColumn(mesh, {.x = x, .y = y, .bottom = kCasterLift, .height = 2.7, .radius = 0.35, .topRadius = 0.35, .base = 0.5,
                     .capital = 0.5, .sides = 14, .rings = 3});
    return mesh;
}

// A post with four arms and a paddle at the end of each, about the upright
// line through the origin, which its track turns it about.
MeshBuild Rotor()
{
    MeshBuild mesh{.material = "Bronze"};
    AddTube(mesh, {.z0 = kCasterLift, .z1 = 1.4, .r0 = 0.14, .r1 = 0.1, .sides = 10, .rings = 2, .tileV = 1.0});
    AddBox(mesh, {.low = V(-0.22, -0.22, 1.35), .high = V(0.22, 0.22, 1.6), .cell = 1.0, .tile = 1.0});
    for (int k = 0; k < 4; ++k) {
        const double turn = 90.0 * k;
        AddBox(mesh, {.low = V(0.22, -0.07, 1.42), .high = V(1.3, 0.07, 1.53), .turn = turn, .cell = 1.0, .tile = 1.0});
        AddBox(mesh, {.low = V(1.3, -0.25, 1.3), .high = V(1.45, 0.25, 1.65), .turn = turn, .cell = 1.0, .tile = 1.0});
    }
    return mesh;
}

// A wide bowl open at the top; the fire's particle system is put at the
// mean of its vertices, inside the bowl below the rim.
MeshBuild Brazier(double x, double y)
{
    MeshBuild mesh{.material = "Bronze"};
    constexpr double kRim = 0.8, kInner = 0.68, kBottom = 0.25;
    AddTube(mesh, {.cx = x, .cy = y, .z0 = kCasterLift, .z1 = kRim, .r0 = 0.6, .r1 = 0.8, .sides = 16, .tileV = 1.0});
    AddRing(mesh, {.cx = x, .cy = y, .z = kRim, .rInner = kInner, .rOuter = 0.8, .sides = 16, .tile = 1.0});
    AddTube(mesh, {.cx = x, .cy = y, .z0 = kBottom, .z1 = kRim, .r0 = 0.5, .r1 = kInner, .sides = 16,
                   .inward = true, .tileV = 1.0});
    AddRing(mesh, {.cx = x, .cy = y, .z = kBottom, .rOuter = 0.5, .sides = 16, .tile = 1.0});
    return mesh;
}

constexpr double kGlassHeight = 3.0;

// An icosahedron about 2 units across, each facet with its own corners and
// the picture once over it, so that the see-through drawing shows every
// facet's edges.
MeshBuild Glass()
{
    MeshBuild mesh{.material = "Glass"};
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const double scale = 1.05 / std::sqrt(1 + phi * phi);  // corners 1.05 from the middle
    std::vector<Vector3> corners;
    for (double s : {-1.0, 1.0})
        for (double t : {-1.0, 1.0}) {
            corners.push_back(V(0, s, t * phi));
            corners.push_back(V(s, t * phi, 0));
            corners.push_back(V(t * phi, 0, s));
        }
    // Facets are the triples of corners two apart from each other.
    auto neighbours = [&](std::size_t i, std::size_t j) { return std::abs(Length(Subtract(corners[i], corners[j])) - 2) < 1e-6; };
    const Vector3 centre = V(0, 0, kGlassHeight);
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (std::size_t j = i + 1; j < corners.size(); ++j)
            for (std::size_t k = j + 1; k < corners.size(); ++k) {
                if (!neighbours(i, j) || !neighbours(j, k) || !neighbours(i, k)) continue;
                const std::uint16_t a = AddVertex(mesh, Add(centre, Scale(corners[i], scale)), 0.0, 0.0);
                const std::uint16_t b = AddVertex(mesh, Add(centre, Scale(corners[j], scale)), 1.0, 0.0);
                const std::uint16_t c = AddVertex(mesh, Add(centre, Scale(corners[k], scale)), 0.5, 0.866);
                AddFaceFacing(mesh, a, b, c, Add(Add(corners[i], corners[j]), corners[k]));
            }
    return mesh;
}

}  // namespace

ShowScene StageScene()
{
    ShowScene show;
    show.fileName = "stage.3ds";
    SceneFile& scene = show.file;
    scene.materials = {
        {"Tiles", {}, "tiles.jpg"},   {"Stone", {}, "stone.tga"},   {"Wood", {}, "wood.tga"},
        {"Column", {}, "column.tga"}, {"Bronze", {}, "bronze.tga"}, {"Glass", {}, {}},
    };

    AddMeshObject(scene, "Floor", Floor());
    AddMeshObject(scene, "BackWall", BackWall());
    AddMeshObject(scene, "Crate1", Crate(-4.0, -2.5, 20));
    AddMeshObject(scene, "Crate2", Crate(-2.5, 4.0, -12));
    AddMeshObject(scene, "Crate3", Crate(4.0, 2.5, 35));
    AddMeshObject(scene, "Column1", Column(-5.0, 1.5));
    AddMeshObject(scene, "Column2", Column(5.0, -1.0));
    AddMeshObject(scene, "Rotor", Rotor(), V(0, 0, 0));
    AddMeshObject(scene, "Brazier", Brazier(3.0, -3.0));
    AddMeshObject(scene, "Glass", Glass(), V(0, 0, kGlassHeight));

    // The sun goes round once in the stage's 360 frames, 5 units out and 6
    // up; its path closes on itself.
    AddOmniLight(scene, "Sun", V(0, 5, 6), V(1.0, 0.95, 0.85));
    std::vector<PathKey> sun;
    for (int k = 0; k <= 8; ++k) {
        const double angle = M_PI / 2 + k * M_PI / 4;
        sun.push_back({kFrames * k / 8, V(5 * std::cos(angle), 5 * std::sin(angle), 6)});
    }

    // Half way round the stage, 12 out and 6 up, from the west by the front
    // to the east, looking at the middle above the floor.
    std::vector<CameraKey> orbit;
    for (int k = 0; k <= 8; ++k) {
        const double angle = M_PI + k * M_PI / 8;
        orbit.push_back({kFrames * k / 8, V(12 * std::cos(angle), 12 * std::sin(angle), 6), V(0, 0, 1)});
    }

    // A quarter round the brazier, 3.4 out and 2.4 up, from the south-west
    // to the south, looking at the fire just above its bowl with the stage
    // behind it.
    std::vector<CameraKey> fire;
    for (int k = 0; k <= 4; ++k) {
        const double angle = -0.75 * M_PI + k * M_PI / 16;
        fire.push_back({kFrames * k / 4, V(3.0 + 3.4 * std::cos(angle), -3.0 + 3.4 * std::sin(angle), 2.4),
                        V(3.0, -3.0, 0.7)});
    }

    scene.keyframer = true;
    scene.segment = std::array<std::int32_t, 2>{0, kFrames};
    AddTurningObject(scene, "Rotor", V(0, 0, 0), {.firstFrame = 0, .lastFrame = 240});
    AddTurningObject(scene, "Glass", V(0, 0, kGlassHeight),
                     {.firstFrame = 0, .lastFrame = kFrames, .axis = V(0.3, 0.2, 1.0), .tilt = 0.35});
    AddLightPath(scene, "Sun", sun, kTrackLoop);
    AddCamera(scene, "Orbit", orbit, kOrbitFov);
    AddCamera(scene, "Fire", fire, kOrbitFov);

    show.lists.push_back({"stage_drawn.txt", MeshNames(scene, {"Glass"})});
    show.lists.push_back({"stage_casters.txt", {"Crate1", "Crate2", "Crate3", "Column1", "Column2", "Rotor", "Brazier"}});
    return show;
}

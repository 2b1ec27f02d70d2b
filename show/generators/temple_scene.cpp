// The temple: seven tall columns in a row along x under a heavy architrave,
// on three steps, with the setting sun "Sunset" behind them. The light-rays
// effect draws the scene's silhouette from the camera "Rays", which slides
// along the front so that the gaps between the columns sweep across the
// picture; a wide ground keeps the light to the gaps and the sky.
#include "show_scenes.h"

#include "scene_assembly.h"

#include <cmath>

namespace {

constexpr int kColumns = 7;
constexpr double kSpacing = 2.0;
constexpr double kHeight = 8.0, kRadius = 0.45;
constexpr double kGroundLevel = -0.9;  // the foot of the lowest step
constexpr std::int32_t kFrames = 300;  // 10 s at 30 frames a second
// Wide enough to hold the architrave and the steps inside the letterboxed
// picture from 15 units out.
constexpr float kRaysFov = 70.0f;
constexpr double kStoneTile = 2.0;

MeshBuild Ground()
{
    MeshBuild mesh{.material = "Stone"};
    AddPanel(mesh, V(-50, -20, kGroundLevel), V(100, 0, 0), V(0, 105, 0), 5.0, 4.0);
    return mesh;
}

// Three steps, each 0.3 high and 0.5 in from the one below it.
MeshBuild Steps()
{
    MeshBuild mesh{.material = "Stone"};
    for (int k = 0; k < 3; ++k) {
        const double in = 0.5 * k, bottom = kGroundLevel + 0.3 * k;
        AddBox(mesh, {.low = V(-8.4 + in, -2.4 + in, bottom),
                      .high = V(8.4 - in, 2.4 - in, bottom + 0.3),
                      .sides = kBoxAll & ~kBoxBottom,
                      .cell = 2.0,
                      .tile = kStoneTile});
    }
    return mesh;
}

MeshBuild Column(double x)
{
    MeshBuild mesh{.material = "Column"};
    AddColumn(mesh, {.x = x, .height = kHeight, .radius = kRadius, .topRadius = kRadius * 0.88, .base = 0.6,
                     .baseHeight = 0.35, .capital = 0.65, .capitalHeight = 0.4, .sides = 16, .rings = 4});
    return mesh;
}

MeshBuild Architrave()
{
    MeshBuild mesh{.material = "Stone"};
    const double half = (kColumns - 1) * kSpacing / 2 + 1.3;
    AddBox(mesh, {.low = V(-half, -0.8, kHeight), .high = V(half, 0.8, kHeight + 1.2), .cell = 2.0, .tile = kStoneTile});
    return mesh;
}

}  // namespace

ShowScene TempleScene()
{
    ShowScene show;
    show.fileName = "temple.3ds";
    SceneFile& scene = show.file;
    scene.materials = {{"Stone", {}, "stone.tga"}, {"Column", {}, "column.tga"}};

    AddMeshObject(scene, "Ground", Ground());
    AddMeshObject(scene, "Steps", Steps());
    for (int k = 0; k < kColumns; ++k)
        AddMeshObject(scene, "Column" + std::to_string(k + 1), Column((k - (kColumns - 1) / 2.0) * kSpacing));
    AddMeshObject(scene, "Architrave", Architrave());
    AddOmniLight(scene, "Sunset", V(0, 10, 5), V(1.0, 0.55, 0.22));

    // The camera and the point it looks at slide together, so the view
    // keeps its direction and the columns pass across it.
    const CameraKey rays[] = {
        {0, V(-3, -15, 3), V(-3, 0, 4.2)},
        {kFrames, V(3, -15, 3), V(3, 0, 4.2)},
    };
    scene.keyframer = true;
    scene.segment = std::array<std::int32_t, 2>{0, kFrames};
    AddCamera(scene, "Rays", rays, kRaysFov);
    return show;
}

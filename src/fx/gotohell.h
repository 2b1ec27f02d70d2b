// GoToHell: a picture drawn full screen on a polar mesh whose middle is
// sucked into a funnel. The rings are pushed outwards and away from the
// viewer by a script depth, and the colour darkens towards the centre with a
// red cast. PrepareGoToHell builds the mesh once (normally in .init);
// GoToHell deforms and draws it in every frame it runs.
//
// Mesh layout: ring i (0 .. R-1), segment j (0 .. S-1) is vertex i*S + j on
// a circle of radius (i + 0.001) / R; vertices R*S .. R*S+3 are the corners
// (1,1), (-1,1), (-1,-1), (1,-1) of the square the picture is mapped on.
// Triangles: the strips between neighbouring rings, a fan from the outer
// ring to the corners, then four triangles between the corners and the
// outer ring, 2*(R-1)*S + S + 4 in all; together they fill the square but
// for a tiny hole in the middle.
#pragma once

#include "math/vector3.h"
#include "script/procedures.h"

#include <array>
#include <cstdint>
#include <vector>

struct GoToHellMesh {
    std::int32_t rings = 0;     // R; 0 until a mesh is built
    std::int32_t segments = 0;  // S
    std::vector<Vector3> restPositions;  // R*S + 4, undeformed; also give the texture coordinates
    std::vector<Vector3> positions;      // R*S + 4, as the last GoToHell deformed them
    std::vector<std::array<std::int32_t, 3>> triangles;  // exactly the ones drawn, in drawing order
};

// Meshes above this many ring vertices are refused: the effect draws every
// triangle as its own batch, and the sizes come from script values.
constexpr std::int64_t kMaxGoToHellRingVertices = std::int64_t{1} << 20;

// Replaces the mesh with one of `rings` x `segments`. Refuses, with a log
// line and the earlier mesh kept, rings below 1, segments below 2 (one
// segment has no ring to go round) and meshes above the cap.
bool BuildGoToHellMesh(GoToHellMesh& built, std::int32_t rings, std::int32_t segments);

// Fills `positions` for `depth` in thousandths: each ring vertex moves out by
// sqrt(sqrt(R - i) * depth / 1000) (0 for a negative depth, which an
// oscillator may swing to) and gets z = -depth / ((|rest| + 0.1) * 1000); the
// corners move out along their diagonals by depth / 1000 and keep z = 0.
// Needs a built mesh.
void DeformGoToHellMesh(GoToHellMesh& mesh, double depth);

// (rings, segments) — builds the mesh; a second call replaces it.
void* ProcPrepareGoToHell(ProcContext& ctx, ParamBlock* params);

// (depth in thousandths, texture) — deforms the mesh and draws it with the
// texture under a fixed 45-degree 4:3 perspective from 1.5 units, so the
// picture fills the viewport at depth 0 showing its middle. Depth test,
// blending and alpha test are used as they stand. Afterwards: lighting and
// culling off, 2D texturing on, the depth buffer cleared, the texture matrix
// identity, the projection and model-view matrices as they were, the
// model-view matrix selected, the depth test on. Before any mesh is built it
// draws and changes nothing (a log line); a texture number outside the table
// leaves the mesh undrawn, the rest done.
void* ProcGoToHell(ProcContext& ctx, ParamBlock* params);

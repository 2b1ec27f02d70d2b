// The lightmap baker: the light of a scene's faces computed once, outside the
// show, as the images and records that SceneLoadLightMapNew reads.
//
// The scene is baked as the light-map renderer draws it at 3DS frame 0: every
// object with mapping coordinates (the renderer draws no other), placed as
// the renderer places it (scene/object_placement.h), lit by the scene's omni
// lights at their frame-0 positions. The light of a point p on a face with
// unit normal n (its front side, counter-clockwise corners, as GL sees it) is
//
//   ambient + sum over lights of colour · max(0, cos θ) · visibility · falloff(d)
//
// per channel, clamped to 0..1, where θ is the angle between n and the
// direction to the light's centre and d the distance to it. The back of a
// face gets the ambient colour alone: the lightmap is shared by both sides.
// Visibility is 1 or 0 for the light's centre (hard shadows), or with
// `samples` > 1 the share of that many points spread evenly over a sphere of
// `lightRadius` round the centre that p sees (soft shadows); a point behind
// the face's plane is never seen. Every face the renderer draws (those its
// material groups list) blocks light, from either side. Shadow rays start a
// small distance off the face along n (a ten-thousandth of the scene's size),
// so a face does not shadow itself.
//
// Each face gets a rectangle of texels over its plane, one side along its
// longest edge: `density` texels per scene unit, each side clamped to
// minSide..maxSide and to what an atlas holds beside the gutter (a larger
// face gets fewer texels per unit). A texel shows the light at its centre,
// or, for a centre outside the triangle, at the triangle's nearest point.
// Round each rectangle a gutter of `gutter` texels repeats its edge texels,
// so that filtering and the first mip-map levels do not blend faces. The
// rectangles go in face order (objects in file order, faces in order) into
// square atlases of `atlasSize` by the shelf packer (bake/atlas_packer.h).
//
// Faces are shaded in parallel on `threads` threads; every texel depends on
// its face alone, so the result is the same whatever the thread count.
#pragma once

#include "math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Scene;

// How a light fades with the distance d from it; D is `falloffDistance`.
enum class Falloff {
    None,           // 1: no fading, as the lit mode's GL lights
    Linear,         // max(0, 1 - d / D): gone at D
    InverseSquare,  // 1 / (1 + (d / D)²): half at D, a fifth at 2D
};

struct BakeSettings {
    double density = 16.0;  // texels per scene unit
    int minSide = 2;        // texels, gutter not counted
    int maxSide = 128;
    int gutter = 2;         // texels round each face's rectangle
    int atlasSize = 512;    // a power of two
    Falloff falloff = Falloff::None;
    double falloffDistance = 10.0;  // scene units
    bool shadows = true;
    int samples = 1;           // shadow rays per light and texel
    double lightRadius = 0.0;  // scene units, for samples > 1
    int threads = 1;
};

// What is wrong with the settings, or empty when they can be baked with.
std::string CheckBakeSettings(const BakeSettings& settings);

struct BakedFace {
    std::int32_t object = 0;  // index among the scene's mesh objects
    std::int32_t face = 0;
    Vector3 colour;           // the mean of the texels whose centres lie on the face
    std::int32_t atlas = 0;
    float uv[3][2] = {};      // corners a, b, c on the atlas, 0..1, v from the bottom row up
};

struct BakedAtlas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // red, green, blue bytes, bottom row first
};

struct BakedScene {
    std::vector<BakedFace> faces;  // face order
    std::vector<BakedAtlas> atlases;
    std::uint64_t texels = 0;      // shaded, gutters not counted
};

// Faces done and faces in all; called on the calling thread while the
// others work, a few times a second, and once at the end.
using BakeProgress = std::function<void(std::size_t done, std::size_t total)>;

// Poses the scene's lights and objects at frame 0 and bakes every face of
// every object with mapping coordinates. The settings must pass
// CheckBakeSettings.
BakedScene BakeLightMaps(Scene& scene, const BakeSettings& settings, const BakeProgress& progress = {});

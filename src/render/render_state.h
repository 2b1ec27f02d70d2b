// The scene renderer's own state, part of the show.
#pragma once

#include "math/matrix4.h"

#include <vector>

struct Scene;

struct RenderState {
    // Two projections the light-map flight renderer multiplies onto its own;
    // identity from start-up on, changed by nothing.
    Matrix4 flightProjectionA = IdentityMatrix();
    Matrix4 flightProjectionB = IdentityMatrix();
    // Scenes whose drawing has already logged what it leaves out: each says
    // it once, not in every frame it is drawn.
    std::vector<const Scene*> untexturedNoted;   // objects without mapping coordinates
    std::vector<const Scene*> extraLightsNoted;  // omni lights beyond GL's eight
    std::vector<const Scene*> lightlessShadowsNoted;  // shadows asked of a scene without omni lights
};
// Adds `scene` to `noted`; true when it was not there yet, so the caller
// logs its line.
bool FirstNote(std::vector<const Scene*>& noted, const Scene& scene);

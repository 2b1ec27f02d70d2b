// The scene renderer's own state.
#pragma once

#include "math/matrix4.h"

struct RenderState {
    // Two projections the light-map flight renderer multiplies onto its own;
    // identity from start-up on, changed by nothing.
    Matrix4 flightProjectionA;
    Matrix4 flightProjectionB;
};
extern RenderState gRender;

// Back to the start-up state: both flight projections identity.
void ResetRenderState();

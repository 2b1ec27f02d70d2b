#include "render/render_state.h"

RenderState gRender;

void ResetRenderState()
{
    gRender.flightProjectionA.Identity();
    gRender.flightProjectionB.Identity();
    gRender.untexturedNoted.clear();
    gRender.extraLightsNoted.clear();
}

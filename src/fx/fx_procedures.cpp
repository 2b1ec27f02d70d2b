#include "fx/fx_procedures.h"

#include "fx/gotohell.h"
#include "fx/motion_blur.h"
#include "fx/parallax.h"
#include "fx/particles.h"
#include "fx/planes.h"
#include "fx/volumetric.h"

void RegisterFxProcedures()
{
    BindProcedure("PlaneFade", ProcPlaneFade);
    BindProcedure("TexPlaneShow", ProcTexPlaneShow);
    BindProcedure("TexPlaneFadeIn", ProcTexPlaneFadeIn);
    BindProcedure("TexPlaneFade", ProcTexPlaneFade);
    BindProcedure("ParallaxScrolling", ProcParallaxScrolling);
    BindProcedure("PSystemInit", ProcPSystemInit);
    BindProcedure("PSystemSetCount", ProcPSystemSetCount);
    BindProcedure("PSystemSetSize", ProcPSystemSetSize);
    BindProcedure("PSystemSetEmiter", ProcPSystemSetEmiter);
    BindProcedure("PSystemVector", ProcPSystemVector);
    BindProcedure("PSystemTarget", ProcPSystemTarget);
    BindProcedure("PSystemColor", ProcPSystemColor);
    BindProcedure("PSystemPosition", ProcPSystemPosition);
    BindProcedure("PSystemMotion", ProcPSystemMotion);
    BindProcedure("PSystemRender", ProcPSystemRender);
    BindProcedure("PrepareGoToHell", ProcPrepareGoToHell);
    BindProcedure("GoToHell", ProcGoToHell);
    BindProcedure("InitMotionBlur", ProcInitMotionBlur);
    BindProcedure("MotionBlur", ProcMotionBlur);
    BindProcedure("Volumetric", ProcVolumetric);
}

void ResetFx()
{
    ResetGoToHell();
    ResetScreenCopy();
    ResetParticles();
}

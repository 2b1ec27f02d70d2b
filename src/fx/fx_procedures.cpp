/*
 * Makes the effect procedures from the fx headers callable from scripts: each BindProcedure call
 * pairs a script-visible name with its handler in the given ScriptTables, twenty pairs in all.
 */
#include "fx/fx_procedures.h"

#include "fx/gotohell.h"
#include "fx/motion_blur.h"
#include "fx/parallax.h"
#include "fx/particles.h"
#include "fx/planes.h"
#include "fx/volumetric.h"

// The tables come by reference, so the bindings land in the caller's tables; the function returns
// nothing, so the caller has no result to check.
void RegisterFxProcedures(ScriptTables& script)
{
    BindProcedure(script, "PlaneFade", ProcPlaneFade);
    BindProcedure(script, "TexPlaneShow", ProcTexPlaneShow);
    BindProcedure(script, "TexPlaneFadeIn", ProcTexPlaneFadeIn);
    BindProcedure(script, "TexPlaneFade", ProcTexPlaneFade);
    BindProcedure(script, "ParallaxScrolling", ProcParallaxScrolling);
    BindProcedure(script, "PSystemInit", ProcPSystemInit);
    BindProcedure(script, "PSystemSetCount", ProcPSystemSetCount);
    BindProcedure(script, "PSystemSetSize", ProcPSystemSetSize);
    BindProcedure(script, "PSystemSetEmiter", ProcPSystemSetEmiter);
    BindProcedure(script, "PSystemVector", ProcPSystemVector);
    BindProcedure(script, "PSystemTarget", ProcPSystemTarget);
    BindProcedure(script, "PSystemColor", ProcPSystemColor);
    BindProcedure(script, "PSystemPosition", ProcPSystemPosition);
    BindProcedure(script, "PSystemMotion", ProcPSystemMotion);
    BindProcedure(script, "PSystemRender", ProcPSystemRender);
    // Setup and run procedures such as these two are only bound side by side here; nothing in this
    // function orders their calls.
    BindProcedure(script, "PrepareGoToHell", ProcPrepareGoToHell);
    BindProcedure(script, "GoToHell", ProcGoToHell);
    BindProcedure(script, "InitMotionBlur", ProcInitMotionBlur);
    BindProcedure(script, "MotionBlur", ProcMotionBlur);
    BindProcedure(script, "Volumetric", ProcVolumetric);
}

#include "fx/fx_procedures.h"

#include "fx/planes.h"

void RegisterFxProcedures()
{
    BindProcedure("PlaneFade", ProcPlaneFade);
    BindProcedure("TexPlaneShow", ProcTexPlaneShow);
    BindProcedure("TexPlaneFadeIn", ProcTexPlaneFadeIn);
    BindProcedure("TexPlaneFade", ProcTexPlaneFade);
}

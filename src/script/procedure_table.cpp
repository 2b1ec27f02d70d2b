// The procedure table: the 68 names a script can call, in the show format's
// order (a name's position is the kind of a variable it declares). Each entry
// also says how many parameters the procedure needs, so that a call with
// fewer is a compile error instead of a null read.
#include "script/procedures.h"

#include "fx/planes.h"
#include "media/textures.h"
#include "common/log.h"
#include "runtime/runtime_procedures.h"
#include "scene/scene_setup.h"
#include "script/builtins.h"

#include <algorithm>
#include <cstring>

ScriptTables gScript;

void ResetScriptTables()
{
    gScript = ScriptTables{};
}

void RegisterProcedure(const char* name, ProcHandler handler, int minParams)
{
    gScript.procedures.push_back(Procedure{name, handler, minParams});
}

int FindProcedure(std::string_view name)
{
    for (std::size_t i = 0; i < gScript.procedures.size(); ++i)
        if (name == gScript.procedures[i].name) return static_cast<int>(i);
    return -1;
}

int FindVariable(std::string_view name)
{
    for (std::size_t i = 0; i < gScript.variables.size(); ++i)
        if (name == gScript.variables[i]->name) return static_cast<int>(i);
    return -1;
}

namespace {

void* NewCell()
{
    gScript.cells.push_back(std::make_unique<std::byte[]>(kCellSize));
    return gScript.cells.back().get();
}

// A procedure whose subsystem is not built yet: it says so in the log.
template <std::size_t N>
struct ProcName {
    constexpr ProcName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

template <ProcName Name>
void* NotAvailable(ParamBlock*)
{
    Log() << Name.value << ": not available yet\n";
    return nullptr;
}

}  // namespace

std::int32_t* NewIntCell(std::int32_t value)
{
    auto* cell = static_cast<std::int32_t*>(NewCell());
    *cell = value;
    return cell;
}

float* NewFloatCell(float value)
{
    auto* cell = static_cast<float*>(NewCell());
    *cell = value;
    return cell;
}

char* NewStringCell(std::string_view text)
{
    auto* cell = static_cast<char*>(NewCell());
    std::size_t n = std::min<std::size_t>(text.size(), 127);
    std::memcpy(cell, text.data(), n);
    cell[n] = '\0';
    return cell;
}

void RegisterAllProcedures()
{
    Log() << "============ Initializing procedures ============ \n";
    gScript.procedures.clear();
    RegisterProcedure("int", ProcInt, 1);
    RegisterProcedure("float", ProcFloat, 1);
    RegisterProcedure("InitScr", ProcInitScr, 4);
    RegisterProcedure("TextureLoad", ProcTextureLoad, 1);
    RegisterProcedure("TextureUpload", ProcTextureUpload, 1);
    RegisterProcedure("CreateWin", ProcCreateWin, 1);
    RegisterProcedure("Music", ProcMusic, 1);
    RegisterProcedure("PlaneFade", ProcPlaneFade, 2);
    RegisterProcedure("TexPlaneShow", ProcTexPlaneShow, 4);
    RegisterProcedure("TexPlaneFadeIn", ProcTexPlaneFadeIn, 9);
    RegisterProcedure("TexPlaneFade", ProcTexPlaneFade, 5);
    RegisterProcedure("Flush", ProcFlush, 0);
    RegisterProcedure("ParallaxScrolling", NotAvailable<"ParallaxScrolling">);
    RegisterProcedure("Clear", ProcClear, 0);
    RegisterProcedure("ResetCam", NotAvailable<"ResetCam">);
    RegisterProcedure("SetCamView", NotAvailable<"SetCamView">);
    RegisterProcedure("Nadhlad", NotAvailable<"Nadhlad">);
    RegisterProcedure("OsciLine", ProcOsciLine, 5);
    RegisterProcedure("OsciSin", ProcOsciSin, 6);
    RegisterProcedure("Wind", ProcWind, 1);
    RegisterProcedure("SceneLoad", ProcSceneLoad, 1);
    RegisterProcedure("SceneLoadLightMap", NotAvailable<"SceneLoadLightMap">);
    RegisterProcedure("SceneLoadLightMapNew", NotAvailable<"SceneLoadLightMapNew">);
    RegisterProcedure("SceneRender", NotAvailable<"SceneRender">);
    RegisterProcedure("SceneRenderLightMap", NotAvailable<"SceneRenderLightMap">);
    RegisterProcedure("SceneRenderObjGlenz", NotAvailable<"SceneRenderObjGlenz">);
    RegisterProcedure("SceneObjSetLocSys", ProcSceneObjSetLocSys, 14);
    RegisterProcedure("SceneObjSetOrig", ProcSceneObjSetOrig, 5);
    RegisterProcedure("SceneObjSetRotPoint", ProcSceneObjSetRotPoint, 5);
    RegisterProcedure("SceneLoadTextures", ProcSceneLoadTextures, 1);
    RegisterProcedure("TexturesUpload", ProcTexturesUpload, 0);
    RegisterProcedure("SceneFlightLightMap", NotAvailable<"SceneFlightLightMap">);
    RegisterProcedure("SceneMotion", NotAvailable<"SceneMotion">);
    RegisterProcedure("FindCam", ProcFindCam, 2);
    RegisterProcedure("FindSceneObj", ProcFindSceneObj, 2);
    RegisterProcedure("CameraVis", NotAvailable<"CameraVis">);
    RegisterProcedure("CameraShad", NotAvailable<"CameraShad">);
    RegisterProcedure("CameraMirrorVis", NotAvailable<"CameraMirrorVis">);
    RegisterProcedure("VisibleCreate", NotAvailable<"VisibleCreate">);
    RegisterProcedure("VisibleLoad", NotAvailable<"VisibleLoad">);
    RegisterProcedure("Invisible", NotAvailable<"Invisible">);
    RegisterProcedure("Visible", NotAvailable<"Visible">);
    RegisterProcedure("PSystemMotion", NotAvailable<"PSystemMotion">);
    RegisterProcedure("PSystemRender", NotAvailable<"PSystemRender">);
    RegisterProcedure("PSystemVector", NotAvailable<"PSystemVector">);
    RegisterProcedure("PSystemSetEmiter", NotAvailable<"PSystemSetEmiter">);
    RegisterProcedure("PSystemSetSize", NotAvailable<"PSystemSetSize">);
    RegisterProcedure("PSystemSetCount", NotAvailable<"PSystemSetCount">);
    RegisterProcedure("PSystemTarget", NotAvailable<"PSystemTarget">);
    RegisterProcedure("PSystemColor", NotAvailable<"PSystemColor">);
    RegisterProcedure("PSystemInit", NotAvailable<"PSystemInit">);
    RegisterProcedure("PSystemPosition", NotAvailable<"PSystemPosition">);
    RegisterProcedure("PrepareGoToHell", NotAvailable<"PrepareGoToHell">);
    RegisterProcedure("GoToHell", NotAvailable<"GoToHell">);
    RegisterProcedure("InitMotionBlur", NotAvailable<"InitMotionBlur">);
    RegisterProcedure("MotionBlur", NotAvailable<"MotionBlur">);
    RegisterProcedure("Volumetric", NotAvailable<"Volumetric">);
    RegisterProcedure("SceneLightAmbient", NotAvailable<"SceneLightAmbient">);
    RegisterProcedure("SceneObjSetLightCol", ProcSceneObjSetLightCol, 5);
    RegisterProcedure("SceneObjSetAllToCol", ProcSceneObjSetAllToCol, 2);
    RegisterProcedure("add", ProcAdd, 3);
    RegisterProcedure("sub", ProcSub, 3);
    RegisterProcedure("mul", ProcMul, 3);
    RegisterProcedure("AnchorAdd", ProcAnchorAdd, 1);
    RegisterProcedure("OsciFloat", ProcOsciFloat, 5);
    RegisterProcedure("Dialog", ProcDialog, 0);
    RegisterProcedure("nothing", ProcNothing, 0);
    RegisterProcedure("Test", NotAvailable<"Test">);
    Log() << "procedures initialized : " << static_cast<int>(gScript.procedures.size()) << "\n";
}

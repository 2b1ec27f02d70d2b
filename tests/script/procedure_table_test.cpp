#include "script_fixture.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Entry {
    const char* name;
    int needed;
};

// The show format's table: a name's position is a variable's kind, so order
// matters as much as the names.
const Entry kTable[] = {
    {"int", 1}, {"float", 1}, {"InitScr", 4}, {"TextureLoad", 1}, {"TextureUpload", 1},
    {"CreateWin", 1}, {"Music", 1}, {"PlaneFade", 2}, {"TexPlaneShow", 4}, {"TexPlaneFadeIn", 9},
    {"TexPlaneFade", 5}, {"Flush", 0}, {"ParallaxScrolling", 7}, {"Clear", 0}, {"ResetCam", 0},
    {"SetCamView", 2}, {"Nadhlad", 6}, {"OsciLine", 5}, {"OsciSin", 6}, {"Wind", 1},
    {"SceneLoad", 1}, {"SceneLoadLightMap", 3}, {"SceneLoadLightMapNew", 3}, {"SceneRender", 4},
    {"SceneRenderLightMap", 5}, {"SceneRenderObjGlenz", 6}, {"SceneObjSetLocSys", 14},
    {"SceneObjSetOrig", 5}, {"SceneObjSetRotPoint", 5}, {"SceneLoadTextures", 1},
    {"TexturesUpload", 0}, {"SceneFlightLightMap", 1}, {"SceneMotion", 8}, {"FindCam", 2},
    {"FindSceneObj", 2}, {"CameraVis", 2}, {"CameraShad", 2}, {"CameraMirrorVis", 2},
    {"VisibleCreate", 1}, {"VisibleLoad", 2}, {"Invisible", 2}, {"Visible", 2},
    {"PSystemMotion", 2}, {"PSystemRender", 1}, {"PSystemVector", 12}, {"PSystemSetEmiter", 9},
    {"PSystemSetSize", 3}, {"PSystemSetCount", 2}, {"PSystemTarget", 4}, {"PSystemColor", 5},
    {"PSystemInit", 6}, {"PSystemPosition", 3}, {"PrepareGoToHell", 2}, {"GoToHell", 2},
    {"InitMotionBlur", 0}, {"MotionBlur", 1}, {"Volumetric", 2}, {"SceneLightAmbient", 6},
    {"SceneObjSetLightCol", 5}, {"SceneObjSetAllToCol", 2}, {"add", 3}, {"sub", 3}, {"mul", 3},
    {"AnchorAdd", 1}, {"OsciFloat", 5}, {"Dialog", 0}, {"nothing", 0}, {"Test", 2},
};

TEST_F(ScriptTest, TableHoldsEveryNameInOrderWithItsCount)
{
    const std::vector<ProcedureInfo>& list = ProcedureList();
    ASSERT_EQ(std::size(kTable), 68u);
    ASSERT_EQ(list.size(), std::size(kTable));
    ASSERT_EQ(show->script.procedures.size(), std::size(kTable));
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        SCOPED_TRACE(kTable[i].name);
        EXPECT_STREQ(list[i].name, kTable[i].name);
        EXPECT_STREQ(show->script.procedures[i].name, kTable[i].name);
        EXPECT_EQ(show->script.procedures[i].minParams, kTable[i].needed);
        EXPECT_EQ(list[i].neededParams, kTable[i].needed);
        // Every needed parameter is described; the rest are optional ones.
        EXPECT_GE(static_cast<int>(list[i].params.size()), list[i].neededParams);
        EXPECT_NE(std::string(list[i].role), "");
        for (const ParamInfo& param : list[i].params) EXPECT_NE(std::string(param.name), "");
    }
}

// A name that no subsystem binds still compiles and says so in the log when
// it runs; a call with too few parameters is refused like any other.
TEST_F(ScriptTest, UnboundProcedureLogsAndShortCallFails)
{
    // The table alone, as before any subsystem binds its procedures.
    RegisterAllProcedures(show->script);
    ASSERT_TRUE(Compile(".init\nPrepareGoToHell(10, 20)\n")) << LogText();
    EXPECT_NE(LogText().find("PrepareGoToHell: not available yet\n"), std::string::npos);

    SetUp();
    RegisterAllProcedures(show->script);
    EXPECT_FALSE(Compile(".init\nPrepareGoToHell(10)\n"));
    EXPECT_NE(LogText().find(" : Procedure 'PrepareGoToHell' needs 2 parameters but got 1\n"), std::string::npos);
    EXPECT_FALSE(BindProcedure(show->script, "NoSuchProcedure", ProcNothing));
}

// A bind whose name is misspelt binds nothing: the procedure it meant stays
// among the unbound ones, which is what the engine's registration test
// (tests/runtime) catches.
TEST_F(ScriptTest, AMisspeltBindLeavesItsProcedureUnbound)
{
    RegisterAllProcedures(show->script);
    auto unbound = [this](std::string_view name) {
        std::vector<std::string_view> names = UnboundProcedures(show->script);
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // The script's own built-ins are bound by the table itself.
    EXPECT_FALSE(unbound("add"));
    EXPECT_FALSE(unbound("int"));
    EXPECT_TRUE(unbound("PrepareGoToHell"));
    EXPECT_FALSE(BindProcedure(show->script, "PrepareGoToHel", ProcNothing));
    EXPECT_TRUE(unbound("PrepareGoToHell"));
    EXPECT_TRUE(BindProcedure(show->script, "PrepareGoToHell", ProcNothing));
    EXPECT_FALSE(unbound("PrepareGoToHell"));
}

}  // namespace

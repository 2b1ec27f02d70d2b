// The engine's registration binds every procedure of the list: a subsystem
// whose bind names a procedure wrongly (a slip of the pen in "SceneRender")
// leaves the real one logging "not available yet", and fails here.
#include "player/engine_procedures.h"
#include "script/procedures.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(EngineProcedures, EveryListedProcedureIsBoundAfterRegistration)
{
    RegisterEngineProcedures();
    EXPECT_EQ(gScript.procedures.size(), ProcedureList().size());
    EXPECT_EQ(UnboundProcedures(), std::vector<std::string_view>{});
    ResetScriptTables();
}

}  // namespace

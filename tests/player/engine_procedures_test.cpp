// The engine's registration binds every procedure of the list: a subsystem
// whose bind names a procedure wrongly (a slip of the pen in "SceneRender")
// leaves the real one logging "not available yet", and fails here. A new
// show has every part, each empty.
#include "player/engine_procedures.h"
#include "player/new_show.h"
#include "fx/gotohell.h"
#include "fx/motion_blur.h"
#include "fx/particles.h"
#include "media/music_settings.h"
#include "media/textures.h"
#include "render/render_state.h"
#include "scene/scene.h"
#include "scene/visibility.h"
#include "script/procedures.h"
#include "script/show.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(EngineProcedures, EveryListedProcedureIsBoundAfterRegistration)
{
    Show show;
    RegisterEngineProcedures(show.script);
    EXPECT_EQ(show.script.procedures.size(), ProcedureList().size());
    EXPECT_EQ(UnboundProcedures(show.script), std::vector<std::string_view>{});
}

TEST(EngineProcedures, ANewShowHasEveryPartEmpty)
{
    const auto show = NewShow();
    ASSERT_TRUE(show->textures && show->music && show->scenes && show->visibility && show->render &&
                show->screenCopy && show->particles && show->goToHell);
    EXPECT_TRUE(show->script.procedures.empty());
    EXPECT_EQ(show->textures->count, 0);
    EXPECT_FALSE(show->music->enabled);
    EXPECT_EQ(show->scenes->sceneCount, 0);
    EXPECT_EQ(show->visibility->count, 0);
    EXPECT_EQ(show->render->flightProjectionA.m[0], 1.0f);
    EXPECT_EQ(show->render->flightProjectionB.m[15], 1.0f);
    EXPECT_EQ(show->screenCopy->blurTexture, 0u);
    EXPECT_EQ(show->particles->randomState, 1u);
    EXPECT_EQ(show->goToHell->rings, 0);
}

}  // namespace

// How the scene procedures read the scene number that is their first
// parameter. Kept apart from the set-up procedures so that a reader using it
// does not pull in the texture table with them.
#pragma once

#include "common/log.h"
#include "scene/scene.h"
#include "script/show.h"

// The scene named by parameter 0, or null with a log line naming the
// procedure.
inline Scene* SceneParam(ProcContext& ctx, ParamBlock* p, const char* procedure)
{
    Scene* scene = SceneAt(*ctx.show.scenes, IntParam(p, 0));
    if (!scene) Log() << "ERROR : " << procedure << ": no scene " << IntParam(p, 0) << " is loaded\n";
    return scene;
}

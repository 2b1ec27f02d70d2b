// Kept apart from the procedure registration, which reaches the window and
// the dialogs: the fuzz targets make their shows here too.
#include "player/new_show.h"

#include "common/warnings.h"
#include "fx/gotohell.h"
#include "fx/motion_blur.h"
#include "fx/particles.h"
#include "media/music_settings.h"
#include "media/textures.h"
#include "render/render_state.h"
#include "scene/scene.h"
#include "scene/visibility.h"
#include "script/show.h"

std::unique_ptr<Show> NewShow()
{
    auto show = std::make_unique<Show>();
    show->textures = MakeShowPart<TextureTable>();
    show->music = MakeShowPart<MusicSettings>();
    show->scenes = MakeShowPart<SceneSlots>();
    show->visibility = MakeShowPart<VisibilitySets>();
    show->render = MakeShowPart<RenderState>();
    show->screenCopy = MakeShowPart<ScreenCopy>();
    show->particles = MakeShowPart<ParticleState>();
    show->goToHell = MakeShowPart<GoToHellMesh>();
    ResetDataWarnings();
    return show;
}

// The three scenes of the bundled show, as the scene generator writes them:
// the pillared hall of the camera flight and the flight view, the stage of
// the shadows, the glass shape and the fire, and the colonnade of the light
// rays. Each comes with the list files the show's script loads for it.
#pragma once

#include "scene/scene_writer.h"

#include <string>
#include <vector>

struct ListFile {
    std::string fileName;
    std::vector<std::string> objects;
};

struct ShowScene {
    std::string fileName;
    SceneFile file;
    std::vector<ListFile> lists;
};

// hall.3ds: a marble hall under a ceiling with an oculus, two rows of
// columns, a ring of pedestals round an emblem, a bronze sculpture, three
// lamps and the camera "Flight" (frames 0-480). hall_open.txt names
// everything but the ceiling.
ShowScene HallScene();
// stage.3ds: a tiled stage with crates, columns, a turning rotor and a
// brazier that cast shadows from the circling light "Sun", a glass shape
// turning above them and the camera "Orbit" (frames 0-360).
// stage_drawn.txt names everything but the glass, stage_casters.txt the
// casters.
ShowScene StageScene();
// temple.3ds: seven tall columns under an architrave on a stepped base, the
// light "Sunset" behind them and the camera "Rays" sliding along them
// (frames 0-300).
ShowScene TempleScene();

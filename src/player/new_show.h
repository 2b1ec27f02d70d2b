// A fresh show, as start-up, a reload, `check` and the tests make one.
#pragma once

#include <memory>

struct Show;

// A show with every part made and empty, as before its script is compiled:
// no textures, music settings, scenes, visibility sets or particle systems,
// the renderer's state and the effects at their start, an empty procedure
// table. The data warnings start afresh with it: a new show warns again
// about what it fails to load.
std::unique_ptr<Show> NewShow();

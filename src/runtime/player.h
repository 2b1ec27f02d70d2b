// The player: start-up, main loop and shutdown of a show.
#pragma once

#include "runtime/options.h"

// Plays the show of `options` and returns the process exit code.
int RunPlayer(const PlayOptions& options);

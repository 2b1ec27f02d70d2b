// The player is not built yet.
#include "runtime/player.h"

#include <cstdio>

int RunPlayer(const PlayOptions&)
{
    std::fprintf(stderr, "miraveld: playing a show is not available yet\n");
    return 1;
}

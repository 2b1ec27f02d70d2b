// `miraveld pack`: not built yet.
#include "tools/tools.h"

#include <cstdio>

int RunPack(const std::vector<std::string>&)
{
    std::fprintf(stderr, "miraveld pack: not available yet\n");
    return 1;
}

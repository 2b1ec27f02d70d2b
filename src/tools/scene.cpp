// `miraveld scene`: not built yet.
#include "tools/tools.h"

#include <cstdio>

int RunScene(const std::vector<std::string>&)
{
    std::fprintf(stderr, "miraveld scene: not available yet\n");
    return 1;
}

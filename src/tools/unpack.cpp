// `miraveld unpack`: not built yet.
#include "tools/tools.h"

#include <cstdio>

int RunUnpack(const std::vector<std::string>&)
{
    std::fprintf(stderr, "miraveld unpack: not available yet\n");
    return 1;
}

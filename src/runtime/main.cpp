// Entry point: the player and the tools are one binary; the first argument
// picks a tool, anything else is played.
#include "runtime/options.h"
#include "runtime/player.h"
#include "tools/tools.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(UsageText(), stdout);
            return 0;
        }
    }
    if (!args.empty()) {
        const std::string& command = args.front();
        std::vector<std::string> rest(args.begin() + 1, args.end());
        if (command == "check") return RunCheck(rest);
        if (command == "pack") return RunPack(rest);
        if (command == "unpack") return RunUnpack(rest);
        if (command == "scene") return RunScene(rest);
        if (command == "procedures") return RunProcedures(rest);
    }
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(args, options, error)) {
        std::fprintf(stderr, "miraveld: %s (see miraveld --help)\n", error.c_str());
        return 2;
    }
    return RunPlayer(options);
}

// Entry point: the player and the tools are one binary; the first argument
// picks a tool, anything else is played.
#include "common/did_you_mean.h"
#include "runtime/options.h"
#include "runtime/player.h"
#include "tools/tools.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>& args);
    bool ownHelp = false;  // the command prints its own --help
};

constexpr Command kCommands[] = {
    {"check", RunCheck}, {"pack", RunPack},          {"unpack", RunUnpack},
    {"scene", RunScene}, {"bake", RunBake, true}, {"procedures", RunProcedures},
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool commandHelp = !args.empty() && std::ranges::any_of(kCommands, [&](const Command& command) {
        return command.ownHelp && command.name == args.front();
    });
    for (const std::string& arg : args) {
        if (!commandHelp && (arg == "--help" || arg == "-h")) {
            std::fputs(UsageText(), stdout);
            return 0;
        }
    }
    if (!args.empty()) {
        const std::string& first = args.front();
        std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const Command& command : kCommands)
            if (first == command.name) return command.run(rest);
        // A first word that names no folder but is close to a command is a
        // mistyped command, not a show.
        std::error_code ec;
        if (!first.starts_with('-') && !std::filesystem::is_directory(first, ec)) {
            std::vector<std::string_view> names;
            for (const Command& command : kCommands) names.push_back(command.name);
            std::string guess = DidYouMean(first, names);
            if (!guess.empty()) {
                std::fprintf(stderr, "miraveld: unknown command '%s' (did you mean %s?)\n", first.c_str(),
                             guess.c_str());
                return 2;
            }
        }
    }
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(args, options, error)) {
        std::fprintf(stderr, "miraveld: %s (see miraveld --help)\n", error.c_str());
        return 2;
    }
    return RunPlayer(options);
}

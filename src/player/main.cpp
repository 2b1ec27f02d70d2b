// Entry point: the player and the tools are one binary; the first argument
// picks a tool, anything else is played.
#include "common/did_you_mean.h"
#include "player/options.h"
#include "player/player.h"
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
    const CommandLine& (*words)();
    int (*run)(const std::vector<std::string>& args);
};

constexpr Command kCommands[] = {
    {CheckCommandLine, RunCheck}, {PackCommandLine, RunPack}, {UnpackCommandLine, RunUnpack},
    {SceneCommandLine, RunScene}, {BakeCommandLine, RunBake}, {ProceduresCommandLine, RunProcedures},
    {PublishCommandLine, RunPublish},
};

// The text of `miraveld --help`: every command's synopsis, then the
// player's options.
std::string UsageText()
{
    std::string text = SummaryText(PlayCommandLine(), true);
    for (const Command& command : kCommands) text += SummaryText(command.words(), false);
    return text + "\noptions of the player and check:\n" + OptionsText(PlayCommandLine());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // A command with a help of its own answers --help itself.
    const bool commandHelp = !args.empty() && std::ranges::any_of(kCommands, [&](const Command& command) {
        return command.words().hint == UsageHint::OwnHelp && command.words().name == args.front();
    });
    for (const std::string& arg : args) {
        if (!commandHelp && (arg == "--help" || arg == "-h")) {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
    }
    if (!args.empty()) {
        const std::string& first = args.front();
        std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const Command& command : kCommands)
            if (first == command.words().name) return command.run(rest);
        // A first word that names no folder but is close to a command is a
        // mistyped command, not a show.
        std::error_code ec;
        if (!first.starts_with('-') && !std::filesystem::is_directory(first, ec)) {
            std::vector<std::string_view> names;
            for (const Command& command : kCommands) names.push_back(command.words().name);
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
        std::fputs(UsageErrorText(PlayCommandLine(), error).c_str(), stderr);
        return 2;
    }
    return RunPlayer(options);
}

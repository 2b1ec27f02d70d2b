// `miraveld check`: compiles a show's script (running its `.init` part with
// a headless window and the dialog's presets), builds the timeline and
// prints it, one line per part. A file the script names that does not load
// (a texture, scene, lightmap or list file, the music) fails it, though the
// show would play on without it. With --werror the script's warnings fail it.
#include "tools/tools.h"

#include "player/options.h"
#include "player/run.h"
#include "script/procedures.h"
#include "script/show.h"
#include "script/timeline.h"
#include "tools/headless_init.h"

#include <algorithm>
#include <cstdio>

const CommandLine& CheckCommandLine()
{
    static const CommandLine command = [] {
        CommandLine words = PlayCommandLine();
        words.name = "check";
        words.synopsis = {"[--werror] [OPTIONS] [SHOW_DIR]"};
        words.summary = {"compile the script, run .init headless, print the timeline;",
                         "--werror: exit 1 when the script has warnings"};
        words.options.push_back({"--werror"});
        return words;
    }();
    return command;
}

namespace {

struct CheckCommand {
    PlayOptions options;
    bool warningsFail = false;  // --werror
};

// Reads check's words; the mistake, or empty.
std::string ParseCheckArguments(const std::vector<std::string>& args, CheckCommand& command)
{
    // --werror is check's own, taken wherever it stands (even where the
    // player's options would read a value); the rest are the player's.
    std::vector<std::string> playArgs = args;
    auto werror = std::remove(playArgs.begin(), playArgs.end(), std::string("--werror"));
    command.warningsFail = werror != playArgs.end();
    playArgs.erase(werror, playArgs.end());
    std::string error;
    ParsePlayOptions(playArgs, command.options, error);
    return error;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args)
{
    CheckCommand command;
    if (std::string problem = ParseCheckArguments(args, command); !problem.empty()) {
        std::fputs(UsageErrorText(CheckCommandLine(), problem).c_str(), stderr);
        return 2;
    }
    HeadlessInit init;
    if (!RunInitHeadless("check", command.options, init)) return 1;

    const Show& show = *gRun.show;
    std::printf("calls %zu parts %zu\n", show.script.calls.size(), show.timeline.parts.size());
    std::int32_t start = show.timeline.firstStart;
    for (std::size_t i = 0; i < show.timeline.parts.size(); ++i) {
        const Part& part = *show.timeline.parts[i];
        std::printf("part %zu %d %d:", i, start, part.end);
        for (int c = 0; c < part.callCount; ++c)
            std::printf(" %s:%d[%d]", part.calls[c]->name, part.calls[c]->line, part.calls[c]->order);
        std::printf("\n");
        start = part.end;
    }
    int result = ReportDataFailures("check") ? 0 : 1;
    if (command.warningsFail && !show.compiler.warnings.empty()) {
        std::size_t count = show.compiler.warnings.size();
        std::fprintf(stderr, "miraveld check: %zu warning%s, which --werror makes errors\n", count,
                     count == 1 ? "" : "s");
        result = 1;
    }
    return result;
}

// `miraveld check`: compiles a show's script (running its `.init` part with
// a headless window and the dialog's presets), builds the timeline and
// prints it, one line per part. A file the script names that does not load
// (a texture, scene, lightmap or list file, the music) fails it, though the
// show would play on without it. With --werror the script's warnings fail it.
#include "tools/tools.h"

#include "common/log.h"
#include "common/warnings.h"
#include "datalib/open_show.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "player/engine_procedures.h"
#include "player/new_show.h"
#include "player/gl_window.h"
#include "player/options.h"
#include "player/run.h"
#include "script/compiler.h"
#include "script/procedures.h"
#include "script/show.h"
#include "script/timeline.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    PlayOptions& options = command.options;
    // `.init` may open the dialog and the window: never on screen here.
    options.headless = true;
    // Nor is anything recorded.
    options.recordFile.clear();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gRun.player.options = options;
    if (!options.logFile.empty() && !Log().KeepIn(options.logFile)) {
        std::fprintf(stderr, "miraveld check: cannot write the log file %s: %s\n", options.logFile.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::string error;
    if (!OpenShow(options.showDir, options.passwordFile, error)) {
        std::fprintf(stderr, "miraveld check: %s\n", error.c_str());
        return 1;
    }

    gRun.show = NewShow();
    Show& show = *gRun.show;
    RegisterEngineProcedures(show.script);
    bool compiled = CompileScript(show, "script.txt");
    ReleaseGLWindow();
    if (!compiled) return 1;
    // The music is opened only when the show plays: looked for here.
    if (show.music->enabled) FindMusicFile(*show.music);
    if (!BuildTimeline(show)) {
        std::fprintf(stderr, "miraveld check: the script's timed calls do not fit the timeline\n");
        return 1;
    }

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
    int result = 0;
    if (const std::vector<DataWarning>& failed = DataWarnings(); !failed.empty()) {
        std::string names;
        for (const DataWarning& warning : failed) names += (names.empty() ? "" : ", ") + warning.name;
        std::fprintf(stderr, "miraveld check: %zu file%s named by the script could not be read: %s\n", failed.size(),
                     failed.size() == 1 ? "" : "s", names.c_str());
        result = 1;
    }
    if (command.warningsFail && !show.compiler.warnings.empty()) {
        std::size_t count = show.compiler.warnings.size();
        std::fprintf(stderr, "miraveld check: %zu warning%s, which --werror makes errors\n", count,
                     count == 1 ? "" : "s");
        result = 1;
    }
    return result;
}

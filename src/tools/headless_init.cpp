// Running a show's `.init` with no screen, for the tools that look at a show.
#include "tools/headless_init.h"

#include "common/log.h"
#include "common/warnings.h"
#include "datalib/open_show.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "platform/platform.h"
#include "player/engine_procedures.h"
#include "player/gl_window.h"
#include "player/new_show.h"
#include "player/run.h"
#include "script/compiler.h"
#include "script/show.h"
#include "script/timeline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The options are made headless and stripped of a record file before they are copied into
// gRun.player.options, so `.init` reads the changed copy; the caller's options change too, since
// they come by reference. The SDL_VIDEODRIVER variable must be set before SDL starts its video, so
// any window `.init` opens goes to SDL's offscreen driver.
bool RunInitHeadless(std::string_view tool, PlayOptions& options, HeadlessInit& init)
{
    const std::string name(tool);
    // `.init` may open the dialog and the window: never on screen here.
    options.headless = true;
    // Nor is anything recorded.
    options.recordFile.clear();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gRun.player.options = options;
    // A log file is only taken when one was asked for; a failure here stops before the show is
    // opened.
    if (!options.logFile.empty() && !Log().KeepIn(options.logFile)) {
        std::fprintf(stderr, "miraveld %s: cannot write the log file %s: %s\n", name.c_str(), options.logFile.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::string error;
    if (!OpenShow(options.showDir, options.passwordFile, error)) {
        std::fprintf(stderr, "miraveld %s: %s\n", name.c_str(), error.c_str());
        return false;
    }

    gRun.show = NewShow();
    Show& show = *gRun.show;
    RegisterEngineProcedures(show.script);
    bool compiled = CompileScript(show, "script.txt");
    // The window's title and size are read before ReleaseGLWindow and whether or not the script
    // compiled, so the window is released on both paths.
    init.windowTitle = gPlatform->windowTitle();
    init.width = gDisplay.displayWidth;
    init.height = gDisplay.displayHeight;
    ReleaseGLWindow();
    // No message is printed here: a failed compile has already reported itself.
    if (!compiled) return false;
    // The music is opened only when the show plays: looked for here.
    if (show.music->enabled) FindMusicFile(*show.music);
    if (!BuildTimeline(show)) {
        std::fprintf(stderr, "miraveld %s: the script's timed calls do not fit the timeline\n", name.c_str());
        return false;
    }
    return true;
}

// Joins the failed names with ", ": two failures named a.png and b.obj print "2 files ... could
// not be read: a.png, b.obj", and one prints "1 file". %.*s is used because a string_view need not
// end in a zero byte.
bool ReportDataFailures(std::string_view tool)
{
    const std::vector<DataWarning>& failed = DataWarnings();
    if (failed.empty()) return true;
    std::string names;
    for (const DataWarning& warning : failed) names += (names.empty() ? "" : ", ") + warning.name;
    std::fprintf(stderr, "miraveld %.*s: %zu file%s named by the script could not be read: %s\n",
                 static_cast<int>(tool.size()), tool.data(), failed.size(), failed.size() == 1 ? "" : "s",
                 names.c_str());
    return false;
}

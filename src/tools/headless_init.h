// Running a show's `.init` part with no screen, as `check` and `publish` do:
// the script is compiled through the data library of the show folder, its
// Dialog() applies the presets and its CreateWin opens an offscreen window,
// which is released again once `.init` is over.
#pragma once

#include "player/options.h"

#include <string>
#include <string_view>

// What the show's `.init` made of its window.
struct HeadlessInit {
    std::string windowTitle;  // CreateWin's title; empty when the script opened no window
    int width = 0;            // the window's client size: the display mode the presets gave
    int height = 0;
};

// Opens the show in options.showDir (it becomes the working directory),
// compiles its script with `.init` run headless and builds its timeline; the
// show is then gRun.show and the loose files it read wait in the data
// library (TakeLooseFilesRead). The music file is looked for, so a missing
// one is a data warning. False after a message on standard error ("miraveld
// TOOL: ...", or the compiler's own): a log file that cannot be written, a
// show that cannot be opened, a script that does not compile, a timeline
// that does not fit. Data that did not load does not fail it (see
// ReportDataFailures).
bool RunInitHeadless(std::string_view tool, PlayOptions& options, HeadlessInit& init);

// True when every file the script named loaded; otherwise false after
// "miraveld TOOL: N files named by the script could not be read: A, B" on
// standard error (each already had its WARNING line).
bool ReportDataFailures(std::string_view tool);

// The start-up dialog: the presets of the command line, or the dialog of the
// dialogs module (dialogs_module.h), opened only when the dialog is really
// shown.
#include "runtime/startup_dialog.h"

#include "runtime/capture.h"
#include "runtime/dialogs_module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The answers the command line gives in place of the dialog.
void ApplyDialogPresets()
{
    const PlayOptions& options = gPlayer.options;
    gDisplay.displayWidth = options.modeWidth;
    gDisplay.displayHeight = options.modeHeight;
    gDisplay.displayDepth = options.modeDepth;
    gDisplay.fullScreen = options.fullScreen.value_or(true) ? 1 : 0;
    gDisplay.captureAvi = !options.recordFile.empty() || !options.pngDir.empty() ? 1 : 0;
}

// Ends the program when no dialog can be shown: the reason, and how to play
// without the dialog.
[[noreturn]] void CannotShowDialog(const std::string& reason)
{
    std::fprintf(stderr, "miraveld: cannot show the start-up dialog: %s (--no-dialog or --headless play without it)\n",
                 reason.c_str());
    std::exit(1);
}

// Shows the dialog and applies its answers; returns false on Cancel.
bool ShowDialog()
{
    std::string error;
    const DialogsModule* dialogs = LoadModuleTable<DialogsModule>(kDialogsModule, error);
    if (!dialogs)
        CannotShowDialog(std::string("it needs the module ") + kDialogsModule.file + " beside the program: " + error);
    if (!dialogs->openDisplay()) CannotShowDialog("no display");
    EnumerateModes();

    std::vector<std::string> lines;
    for (const DisplayMode& mode : gDisplay.modeList)
        lines.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                        std::to_string(mode.bitsPerPixel));
    StartupDialogAnswer answer;
    if (!dialogs->askStartup(lines, answer)) return false;
    gDisplay.captureAvi = answer.createAvi ? 1 : 0;
    gDisplay.fullScreen = answer.fullScreen ? 1 : 0;
    // With nothing selected the display settings stay as they are.
    if (answer.mode >= 0 && static_cast<std::size_t>(answer.mode) < gDisplay.modeList.size()) {
        const DisplayMode& mode = gDisplay.modeList[static_cast<std::size_t>(answer.mode)];
        gDisplay.displayWidth = mode.width;
        gDisplay.displayHeight = mode.height;
        gDisplay.displayDepth = mode.bitsPerPixel;
    }
    return true;
}

}  // namespace

void RunStartupDialog()
{
    const PlayOptions& options = gPlayer.options;
    if (options.noDialog || !options.pngDir.empty() || IsHeadless()) {
        ApplyDialogPresets();
    } else if (!ShowDialog()) {
        // A recording set up by an earlier Dialog() is given up, its file kept.
        CaptureClose();
        std::exit(0);
    }
    // PNG frames alone need no video file.
    if (gDisplay.captureAvi && (!options.recordFile.empty() || options.pngDir.empty())) CaptureSetup();
}

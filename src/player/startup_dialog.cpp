// The start-up dialog: the presets of the command line, or the platform's
// dialog (platform.h), opened only when the dialog is really shown; then
// the record plan from the answer.
#include "player/startup_dialog.h"

#include "platform/platform.h"
#include "player/recording.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The answers the command line gives in place of the dialog.
void ApplyDialogPresets()
{
    const PlayOptions& options = gRun.player.options;
    gDisplay.displayWidth = options.modeWidth;
    gDisplay.displayHeight = options.modeHeight;
    gDisplay.displayDepth = options.modeDepth;
    gDisplay.fullScreen = options.fullScreen.value_or(true) ? 1 : 0;
}

// No dialog can be shown: the reason, and how to play without the dialog;
// the run ends with exit code 1.
void CannotShowDialog(const std::string& reason)
{
    std::fprintf(stderr, "miraveld: cannot show the start-up dialog: %s (--no-dialog or --headless play without it)\n",
                 reason.c_str());
    RequestQuit(1);
}

// What the shown dialog answered.
enum class DialogOutcome { Ok, Cancel, NotShown };

// Shows the dialog and applies its answers, "Create AVI" into `createAvi`.
DialogOutcome ShowDialog(bool& createAvi)
{
    std::string missing;
    if (!gPlatform->openDialogs(missing)) {
        CannotShowDialog(missing.empty() ? std::string("no display") : "it needs " + missing);
        return DialogOutcome::NotShown;
    }
    EnumerateModes();

    std::vector<std::string> lines;
    for (const DisplayMode& mode : gDisplay.modeList)
        lines.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                        std::to_string(mode.bitsPerPixel));
    StartupDialogAnswer answer;
    if (!gPlatform->askStartup(lines, answer)) return DialogOutcome::Cancel;
    createAvi = answer.createAvi;
    gDisplay.fullScreen = answer.fullScreen ? 1 : 0;
    // With nothing selected the display settings stay as they are.
    if (answer.mode >= 0 && static_cast<std::size_t>(answer.mode) < gDisplay.modeList.size()) {
        const DisplayMode& mode = gDisplay.modeList[static_cast<std::size_t>(answer.mode)];
        gDisplay.displayWidth = mode.width;
        gDisplay.displayHeight = mode.height;
        gDisplay.displayDepth = mode.bitsPerPixel;
    }
    return DialogOutcome::Ok;
}

}  // namespace

std::vector<DisplayMode> FilterDisplayModes(std::span<const DisplayMode> reported)
{
    std::vector<DisplayMode> list;
    for (const DisplayMode& mode : reported) {
        if (list.size() >= kMaxDisplayModes) break;
        if (std::find(list.begin(), list.end(), mode) != list.end()) continue;
        // Palette modes and modes smaller than the show are never offered.
        if (mode.width >= 640 && mode.height >= 480 && mode.bitsPerPixel > 8) list.push_back(mode);
    }
    return list;
}

void EnumerateModes()
{
    gDisplay.modeList = FilterDisplayModes(gPlatform->displayModes());
}

void RunStartupDialog()
{
    const PlayOptions& options = gRun.player.options;
    std::optional<bool> createAvi;
    if (options.noDialog || !options.pngDir.empty() || gPlatform->headless()) {
        ApplyDialogPresets();
    } else {
        bool answered = false;
        switch (ShowDialog(answered)) {
        case DialogOutcome::Ok: createAvi = answered; break;
        case DialogOutcome::NotShown: return;
        case DialogOutcome::Cancel:
            // A recording set up by an earlier Dialog() is given up, its file kept.
            CaptureClose();
            RequestQuit(0);
            return;
        }
    }
    gRun.player.plan = PlanRecording(options, createAvi, gPlatform->headless());
    gRun.player.planned = true;
    // A video the dialog left unticked and only --record asks for is set up
    // once the script is compiled; PNG frames alone need no video file.
    if (gRun.player.plan.video && createAvi.value_or(true)) CaptureSetup();
}

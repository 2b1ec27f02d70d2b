// The two dialogs in GTK 3, in the module libmiraveld_dialogs.so: the
// start-up dialog (video mode, full screen, "Create AVI") and the "select
// compressor" dialog. The desktop platform (platform.h) opens the module and
// shows them; the player (startup_dialog.cpp, compressor_dialog.cpp) decides
// when to ask and applies the answers.
#pragma once

#include "common/module_loader.h"

#include <span>
#include <string>

// A video encoder as the compressor dialog lists it (the recording's
// encoders, record_module.h).
struct CaptureEncoderInfo {
    std::string name;         // the encoder's name, as --codec takes it
    std::string description;  // its long name
};

// The start-up dialog's answers after OK.
struct StartupDialogAnswer {
    int mode = -1;  // index of the chosen mode line; -1 when none is selected
    bool fullScreen = true;
    bool createAvi = false;
};

struct DialogsModule {
    // Connects to the display; false when there is none. Needed before
    // either dialog.
    bool (*openDisplay)();
    // Shows the start-up dialog with `modes` ("640x480x32", the first one
    // selected), "full screen" checked and "Create AVI" not. True for OK
    // with `answer` filled; false for Cancel (also Escape and the close box).
    bool (*askStartup)(std::span<const std::string> modes, StartupDialogAnswer& answer);
    // Shows the compressor dialog with `encoders`, `preselected` chosen
    // (none can be chosen when the list is empty). The chosen encoder's
    // name; empty for Cancel (also Escape and the close box).
    std::string (*askCompressor)(std::span<const CaptureEncoderInfo> encoders, const std::string& preselected);
};

constexpr ModuleName kDialogsModule{"libmiraveld_dialogs.so", "MiraveldDialogsModule"};
extern "C" const DialogsModule* MiraveldDialogsModule();

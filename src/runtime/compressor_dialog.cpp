// The "select compressor" dialog of the dialogs module (dialogs_module.h).
#include "runtime/compressor_dialog.h"

#include "runtime/dialogs_module.h"

#include <cstdio>

// Loads the dialogs module and lets the user pick an encoder from `encoders`, starting at
// `preselected`. If the module fails to load, the reason is printed on standard error; that, or a
// display that cannot open, gives nullopt. Otherwise askCompressor's answer is returned.
std::optional<std::string> ChooseCompressor(const std::vector<CaptureEncoderInfo>& encoders,
                                            const std::string& preselected)
{
    std::string error;
    const DialogsModule* dialogs = LoadModuleTable<DialogsModule>(kDialogsModule, error);
    if (!dialogs) {
        std::fprintf(stderr, "miraveld: the compressor dialog needs the module %s beside the program: %s\n",
                     kDialogsModule.file, error.c_str());
        return std::nullopt;
    }
    if (!dialogs->openDisplay()) return std::nullopt;
    return dialogs->askCompressor(encoders, preselected);
}

// The "select compressor" dialog, shown by the platform (platform.h).
#include "player/compressor_dialog.h"

#include "platform/platform.h"

#include <cstdio>

std::optional<std::string> ChooseCompressor(const std::vector<CaptureEncoderInfo>& encoders,
                                            const std::string& preselected)
{
    std::string missing;
    // openDialogs fills `missing` with what the dialogs lack; the web platform clears it and
    // returns false, so nothing is printed there and nullopt comes back.
    if (!gPlatform->openDialogs(missing)) {
        if (!missing.empty())
            std::fprintf(stderr, "miraveld: the compressor dialog needs %s\n", missing.c_str());
        return std::nullopt;
    }
    // The platform's answer is passed on unchanged, so an empty name still means Cancel.
    return gPlatform->askCompressor(encoders, preselected);
}

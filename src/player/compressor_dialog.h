// The "select compressor" dialog: the user picks the recording's video
// encoder among those that work (see recording_encoders.h).
#pragma once

#include "player/record_module.h"

#include <optional>
#include <string>
#include <vector>

// Shows the dialog modally with `encoders`, `preselected` chosen. Returns the
// chosen encoder's name; an empty name for Cancel (also Escape and the close
// box); nullopt when no dialog can be shown (GTK finds no display, or the
// dialogs module is missing, which a line on standard error says).
std::optional<std::string> ChooseCompressor(const std::vector<CaptureEncoderInfo>& encoders,
                                            const std::string& preselected);

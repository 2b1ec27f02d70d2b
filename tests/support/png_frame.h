// Frames of a show as the player writes them (--frames N-N --png-dir), read
// back as RGB pixels with the top row first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct PngFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    // r, g, b of window pixel (x, y), y = 0 at the top.
    const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// False when the file is missing or not a PNG.
bool ReadPngFrame(const std::filesystem::path& file, PngFrame& frame);

// Runs the real player headless on the show folder `examples/<show>` for
// frame `number` alone at `mode` (WxHxBPP) and reads the frame it wrote.
// False, with the player's standard error or the reason in `error`, when
// either fails.
bool RenderExampleFrame(const std::string& show, int number, const std::string& mode, PngFrame& frame,
                        std::string& error);

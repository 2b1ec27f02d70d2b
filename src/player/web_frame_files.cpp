// The browser build's frames of a capture (--frames): there is no file
// system to keep them in, so each goes to the page, which sends it on to
// whoever asked for it (a test's server) or drops it.
#include "player/frame_image.h"

#include <emscripten/emscripten.h>

EM_JS(bool, PageFrame, (const char* path, int width, int height, const std::uint8_t* rgb), {
    return Module.miraveld.frame(UTF8ToString(path), width, height, HEAPU8.subarray(rgb, rgb + width * height * 3));
});

bool WritePngRGB(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                 std::string& error)
{
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        error = "no picture to write to " + path;
        return false;
    }
    if (PageFrame(path.c_str(), width, height, rgb.data())) return true;
    error = "the page could not take " + path;
    return false;
}

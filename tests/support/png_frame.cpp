/*
 * Runs the player headless to write a single example frame as a PNG into a temporary folder, then
 * decodes it into packed RGB with libpng's simplified API.
 */
#include "support/png_frame.h"

#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <png.h>

#include <cstdio>

bool ReadPngFrame(const std::filesystem::path& file, PngFrame& frame)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    // Setting the format before the final read makes libpng convert any PNG colour type to 3-byte
    // RGB. PNG_IMAGE_SIZE then sizes the buffer for that format.
    image.format = PNG_FORMAT_RGB;
    frame.rgb.resize(PNG_IMAGE_SIZE(image));
    frame.width = int(image.width);
    frame.height = int(image.height);
    return png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr) != 0;
}

bool RenderExampleFrame(const std::string& show, int number, const std::string& mode, PngFrame& frame,
                        std::string& error)
{
    TempDir work;
    const std::string folder = std::string(MIRAVELD_SOURCE_DIR) + "/examples/" + show;
    const std::string n = std::to_string(number);
    RunResult r = RunMiraveld("--headless --mode " + mode + " --frames " + n + "-" + n + " --png-dir '" +
                              work.Path().string() + "' '" + folder + "'");
    if (r.exitCode != 0) {
        error = "exit " + std::to_string(r.exitCode) + ": " + r.err;
        return false;
    }
    char name[32];
    // The file read is named with a five-digit number, so frame 7 is read from frame-00007.png.
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    if (!ReadPngFrame(work.Path() / name, frame)) {
        error = std::string("no readable ") + name;
        return false;
    }
    return true;
}

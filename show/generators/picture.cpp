/*
 * Builds pictures by supersampling a colour function and encodes them as TGA or JPEG bytes. Paint
 * averages a grid of samples inside each pixel. Both encoders go through RgbBytes, which clamps
 * each channel and rounds it to a byte; the TGA path asks for rows bottom up and the JPEG path top
 * down. JpegBytes has libjpeg compress into a buffer that libjpeg allocates, copies that buffer
 * into a vector and frees it.
 */
#include "picture.h"

#include "media/tga_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

std::uint8_t Channel(float value)
{
    // Values outside [0, 1] are clamped first. For example, 0.5 scales to 127.5, which lround
    // turns into 128, and -0.2 becomes 0.
    return static_cast<std::uint8_t>(std::lround(Clamp01(value) * 255.0f));
}

// The picture's rows as R G B bytes, in the order given.
std::vector<std::uint8_t> RgbBytes(const Picture& picture, bool bottomUp)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (int row = 0; row < picture.height; ++row) {
        // With bottomUp set, output row 0 reads the picture's last row.
        int y = bottomUp ? picture.height - 1 - row : row;
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& p = picture.At(x, y);
            rgb.push_back(Channel(p.r));
            rgb.push_back(Channel(p.g));
            rgb.push_back(Channel(p.b));
        }
    }
    return rgb;
}

}  // namespace

Picture Paint(int width, int height, int samples, const std::function<Rgb(float x, float y)>& colour)
{
    Picture picture(width, height);
    // With samples = 2, step is 0.5 and the offsets are 0.25 and 0.75, the centres of the four
    // sub-cells; weight is 1/4.
    const float step = 1.0f / samples;
    const float weight = 1.0f / (samples * samples);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    sum = sum + colour(x + (sx + 0.5f) * step, y + (sy + 0.5f) * step);
            picture.At(x, y) = sum * weight;
        }
    return picture;
}

std::vector<std::uint8_t> TgaBytes(const Picture& picture)
{
    return TgaFileBytes(picture.width, picture.height, RgbBytes(picture, true));
}

std::vector<std::uint8_t> JpegBytes(const Picture& picture, int quality)
{
    // libjpeg's default error handler prints the reason and exits with 1,
    // which is what this program does on any failure.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager must be installed before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer itself and sets size only once jpeg_finish_compress has run.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> rgb = RgbBytes(picture, false);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // The rows are top down and tightly packed, so row n starts at n × width × 3.
        JSAMPROW row = rgb.data() + cinfo.next_scanline * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    // The buffer outlives jpeg_destroy_compress and must be freed by the caller, once its bytes
    // are copied.
    std::free(buffer);
    return out;
}

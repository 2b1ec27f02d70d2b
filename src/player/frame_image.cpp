// Frame read-back and PNG writing with libpng.
#include "player/frame_image.h"
#include "gl/gl.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void ReadFrameRGB(int width, int height, std::vector<std::uint8_t>& rgb)
{
    ReadFrameRGB(0, 0, width, height, rgb);
}

void ReadFrameRGB(int x, int y, int width, int height, std::vector<std::uint8_t>& rgb)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    GLint drawBuffer = GL_BACK;
    gl::GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    gl::PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl::PixelStorei(GL_PACK_SKIP_ROWS, 0);
    gl::PixelStorei(GL_PACK_SKIP_PIXELS, 0);
    gl::ReadBuffer(static_cast<GLenum>(drawBuffer));
    gl::ReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    gl::PopClientAttrib();
    // GL rows run bottom-up; pictures run top-down.
    rgb.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(rgb.data() + static_cast<std::size_t>(y) * rowBytes,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes, rowBytes);
}

namespace {

// libpng reports errors by longjmp: nothing with a destructor may live in
// this frame.
bool WritePngFile(std::FILE* file, int width, int height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rendered frames: the Paeth filter alone with zlib's run-length
    // strategy writes files as small as libpng's default (every filter
    // tried on each row, then a full match search) in a sixth of its time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngRGB(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                 std::string& error)
{
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        error = "no picture to write to " + path;
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = WritePngFile(file, width, height, rows.data());
    if (std::fclose(file) != 0) written = false;
    if (!written) error = "cannot write " + path;
    return written;
}

// Frame read-back from the buffer drawn.
#include "player/frame_image.h"
#include "gl/gl.h"

#include <cstring>

void ReadFrameRGB(int width, int height, std::vector<std::uint8_t>& rgb)
{
    // Starts at the buffer's lower-left corner and leaves the work to the rectangle overload.
    ReadFrameRGB(0, 0, width, height, rgb);
}

void ReadFrameRGB(int x, int y, int width, int height, std::vector<std::uint8_t>& rgb)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    // Whichever buffer is being drawn into is read back, so a single-buffered surface gives its
    // only buffer.
    GLint drawBuffer = GL_BACK;
    gl::GetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // Tight packing with no skips makes each row exactly width x 3 bytes (width 5 gives 15, not a
    // padded 16); the caller's settings come back afterwards.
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
    // Picture row y is GL row height - 1 - y: with height 4, rows 0 to 3 take GL rows 3 to 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(rgb.data() + static_cast<std::size_t>(y) * rowBytes,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes, rowBytes);
}

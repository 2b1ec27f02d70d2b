// The bitmap font: each glyph of the font module becomes a glBitmap in the
// character's display list (the raster position then advances by the
// glyph's advance width, as a text line needs).
#include "player/font.h"

#include "common/log.h"
#include "gl/gl.h"
#include "player/font_module.h"
#include "player/run.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 96;
constexpr int kPixelHeight = 24;
constexpr const char* kFontPattern = "Courier New:bold";

// The glyphs of the font, or false after saying why there are none.
bool RenderFont(std::vector<FontGlyph>& glyphs)
{
    std::string error;
    const FontModule* font = LoadModuleTable<FontModule>(kFontModule, error);
    if (!font)
        std::fprintf(stderr, "miraveld: the font needs the module %s beside the program: %s\n", kFontModule.file,
                     error.c_str());
    if (!font || !font->renderGlyphs(kFontPattern, kPixelHeight, kFirstChar, kCharCount, glyphs)) {
        Log() << "ERROR : no font for the display lists\n";
        return false;
    }
    return true;
}

void CompileGlyph(unsigned int list, const FontGlyph& glyph)
{
    gl::NewList(list, GL_COMPILE);
    gl::Bitmap(glyph.width, glyph.rows, static_cast<GLfloat>(-glyph.left), static_cast<GLfloat>(glyph.rows - glyph.top),
             glyph.advance, 0.0f, glyph.bits.empty() ? nullptr : glyph.bits.data());
    gl::EndList();
}

}  // namespace

void BuildFont()
{
    gRun.font.base = gl::GenLists(kCharCount);
    if (gRun.font.base == 0) return;
    std::vector<FontGlyph> glyphs;
    if (!RenderFont(glyphs)) return;
    // Glyph rows are packed to whole bytes; the unpacking is taken in when
    // each list is compiled.
    gl::PushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl::PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl::PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl::PixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (int c = 0; c < kCharCount; ++c) {
        const FontGlyph& glyph = glyphs[static_cast<std::size_t>(c)];
        if (glyph.rendered) CompileGlyph(gRun.font.base + static_cast<unsigned int>(c), glyph);
    }
    gl::PopClientAttrib();
    gRun.font.advance = glyphs['M' - kFirstChar].advance;
}

void KillFont()
{
    if (gRun.font.base == 0) return;
    gl::DeleteLists(gRun.font.base, kCharCount);
    gRun.font = FontState{};
}

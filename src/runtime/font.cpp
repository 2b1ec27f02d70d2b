// The bitmap font: FreeType renders each glyph as a 1-bit bitmap, which
// becomes a glBitmap in the character's display list (the raster position
// then advances by the glyph's advance width, as a text line needs).
#include "runtime/font.h"

#include "common/log.h"
#include "runtime/runtime_state.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 96;
constexpr int kPixelHeight = 24;

// The file and face index of the best match for bold "Courier New".
bool FindFontFile(std::string& file, int& index)
{
    if (!FcInit()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Courier New:bold"));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

// Compiles one character's list from the face's glyph slot: rows flipped to
// bottom-up, each packed to whole bytes.
void CompileGlyph(unsigned int list, FT_GlyphSlot glyph)
{
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    const int rowBytes = (width + 7) / 8;
    std::vector<GLubyte> bits(static_cast<std::size_t>(rowBytes) * rows);
    for (int r = 0; r < rows; ++r) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        std::copy(source, source + rowBytes, bits.begin() + static_cast<std::ptrdiff_t>(rows - 1 - r) * rowBytes);
    }
    glNewList(list, GL_COMPILE);
    glBitmap(width, rows, static_cast<GLfloat>(-glyph->bitmap_left), static_cast<GLfloat>(rows - glyph->bitmap_top),
             static_cast<GLfloat>(glyph->advance.x) / 64.0f, 0.0f, bits.empty() ? nullptr : bits.data());
    glEndList();
}

}  // namespace

void BuildFont()
{
    gFont.base = glGenLists(kCharCount);
    if (gFont.base == 0) return;

    std::string file;
    int index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!FindFontFile(file, index) || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, file.c_str(), index, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, kPixelHeight) != 0) {
        Log() << "ERROR : no font for the display lists\n";
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        return;
    }
    // Glyph rows are packed to whole bytes; the unpacking is taken in when
    // each list is compiled.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (int c = 0; c < kCharCount; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(kFirstChar + c), FT_LOAD_RENDER | FT_LOAD_MONOCHROME |
                                                                          FT_LOAD_TARGET_MONO) != 0 ||
            (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && face->glyph->bitmap.rows > 0))
            continue;  // the character's list stays empty
        CompileGlyph(gFont.base + static_cast<unsigned int>(c), face->glyph);
    }
    glPopClientAttrib();
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void KillFont()
{
    if (gFont.base == 0) return;
    glDeleteLists(gFont.base, kCharCount);
    gFont.base = 0;
}

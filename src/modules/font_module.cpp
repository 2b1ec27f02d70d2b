// The font module: the glyphs of the best match for a fontconfig pattern,
// rendered monochrome by FreeType.
#include "player/font_module.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// The file and face index of the best match for `pattern`.
bool FindFontFile(const char* pattern, std::string& file, int& index)
{
    // FcInit loads the default fontconfig configuration and returns false if it cannot.
    if (!FcInit()) return false;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!wanted) return false;
    // Config and default substitution must fill in the pattern before FcFontMatch can rank fonts
    // against it.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        // The path belongs to `match`, so it is copied before the match is destroyed below.
        file = reinterpret_cast<const char*>(path);
        // A font without an index entry falls back to face 0.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

// The glyph in the face's slot: rows flipped to bottom-up, each packed to
// whole bytes.
FontGlyph CopyGlyph(FT_GlyphSlot slot)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    FontGlyph glyph;
    glyph.rendered = true;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // FreeType gives advances in 26.6 fixed point, so 640 becomes 10.0 pixels.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    // Monochrome bitmaps hold one bit per pixel, rounded up to bytes: a width of 10 takes 2 bytes.
    // Copying only rowBytes per row drops the pitch's padding.
    const int rowBytes = (glyph.width + 7) / 8;
    glyph.bits.resize(static_cast<std::size_t>(rowBytes) * glyph.rows);
    for (int r = 0; r < glyph.rows; ++r) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        std::copy(source, source + rowBytes,
                  glyph.bits.begin() + static_cast<std::ptrdiff_t>(glyph.rows - 1 - r) * rowBytes);
    }
    return glyph;
}

// Fills glyphs[c] with the glyph of character code first+c. Glyphs that fail stay FontGlyph{}.
// Returns false, leaving `glyphs` unchanged, if the font cannot be found or opened.
bool RenderGlyphs(const char* pattern, int pixelHeight, int first, int count, std::vector<FontGlyph>& glyphs)
{
    std::string file;
    int index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The && chain stops at the first failure, and the cleanup after it frees whatever was already
    // created.
    bool opened = FindFontFile(pattern, file, index) && FT_Init_FreeType(&library) == 0 &&
                  FT_New_Face(library, file.c_str(), index, &face) == 0 &&
                  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) == 0;
    if (opened) {
        glyphs.assign(static_cast<std::size_t>(count), FontGlyph{});
        for (int c = 0; c < count; ++c) {
            // A glyph is skipped if it fails to load, or if it has rows that are not in mono mode.
            // An empty bitmap in another mode is still copied, which keeps its advance.
            if (FT_Load_Char(face, static_cast<FT_ULong>(first + c),
                             FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0 ||
                (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && face->glyph->bitmap.rows > 0))
                continue;
            glyphs[static_cast<std::size_t>(c)] = CopyGlyph(face->glyph);
        }
    }
    // The face is released before the library that owns it.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    return opened;
}

constexpr FontModule kTable{RenderGlyphs};

}  // namespace

extern "C" __attribute__((visibility("default"))) const FontModule* MiraveldFontModule()
{
    return &kTable;
}

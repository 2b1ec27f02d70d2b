// The font's glyphs, in the module libmiraveld_font.so: fontconfig finds the
// font, FreeType renders its glyphs as 1-bit bitmaps. The engine (font.cpp)
// turns them into display lists.
#pragma once

#include "common/module_loader.h"

#include <cstdint>
#include <vector>

// One character's glyph, laid out for glBitmap.
struct FontGlyph {
    bool rendered = false;  // false: the character has no glyph, its list stays empty
    int width = 0;          // pixels
    int rows = 0;
    int left = 0;           // from the pen position to the bitmap's left edge
    int top = 0;            // from the baseline up to the bitmap's top row
    float advance = 0.0f;   // pixels the pen moves on
    std::vector<std::uint8_t> bits;  // rows bottom-up, each packed to whole bytes, most significant bit first
};

struct FontModule {
    // Renders the characters `first` to `first + count - 1` of the font that
    // fontconfig matches to `pattern` ("Courier New:bold"), `pixelHeight`
    // pixels high, into `glyphs` (`count` of them). False when no font is
    // found or it does not open.
    bool (*renderGlyphs)(const char* pattern, int pixelHeight, int first, int count, std::vector<FontGlyph>& glyphs);
};

constexpr ModuleName kFontModule{"libmiraveld_font.so", "MiraveldFontModule"};
extern "C" const FontModule* MiraveldFontModule();

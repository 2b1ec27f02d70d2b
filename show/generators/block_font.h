// The show's lettering: a 5 × 7 block-letter font (A-Z, 0-9, space and
// . , - ! ? ' : /) drawn as pen strokes between the lit cells of each glyph,
// so that scaled-up letters have round ends and smooth diagonals. A line of
// text is laid out once and then asked for its distance at each pixel, from
// which a painter makes anti-aliased letters and a soft glow.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextStroke {
    float ax, ay, bx, by;  // ends of the stroke's centre line, in pixels
};

struct TextGlyphBox {
    float left, top, right, bottom;  // pixels
    std::size_t firstStroke, strokeCount;
};

struct TextLine {
    std::vector<TextStroke> strokes;
    std::vector<TextGlyphBox> glyphs;  // non-empty glyphs only
    float strokeRadius = 0;            // pixels
    float left = 0, top = 0, width = 0, height = 0;
};

// Lays out `text` with its centre at (centreX, centreY) and font cells of
// `cell` pixels (a letter is 5 cells wide and 7 high, a space between
// letters one cell). False, with `error` naming the character, when the
// text holds one the font lacks.
bool LayoutText(std::string_view text, float centreX, float centreY, float cell, TextLine& line, std::string& error);

// The distance in pixels from (x, y) to the nearest letter's edge, negative
// inside; `reach` (or more) for points further than `reach` from every letter.
float TextDistance(const TextLine& line, float x, float y, float reach);

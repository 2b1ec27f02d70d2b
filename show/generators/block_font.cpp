/*
 * Turns a built-in 5 × 7 block font into pen strokes and measures how far a pixel is from a line
 * of text drawn with them. LayoutText looks up each character's glyph, has GlyphStrokes turn its
 * lit cells into strokes in cell units, scales and shifts them to pixels, and records for each
 * glyph with strokes a box and its slice of the line's stroke list. TextDistance later walks those
 * boxes, skipping the far ones, and takes the smallest segment distance less the stroke radius. A
 * line must be laid out before it is queried.
 */
#include "block_font.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
// A letter advances its five columns plus one blank cell, so n letters span 6n − 1 cells.
constexpr int kAdvanceCells = kGlyphColumns + 1;
// Half the stroke width in cells: strokes a little over a cell wide so that
// neighbouring cells merge into solid bars.
constexpr float kStrokeRadiusCells = 0.56f;

// One character of the font: rows[row][column] with row 0 at the top, each row five characters
// long.
struct Glyph {
    char code;
    std::array<const char*, kGlyphRows> rows;  // '#' = lit cell
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {',', {".....", ".....", ".....", ".....", ".....", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
};
// clang-format on

const Glyph* FindGlyph(char c)
{
    // A linear search; any character missing from the table, lower case included, gives null,
    // which LayoutText turns into an error.
    for (const Glyph& g : kGlyphs)
        if (g.code == c) return &g;
    return nullptr;
}

bool Lit(const Glyph& g, int column, int row)
{
    // Cells outside the grid count as unlit, so GlyphStrokes can probe column −1 or 5 and row 7
    // without its own bounds checks.
    return column >= 0 && column < kGlyphColumns && row >= 0 && row < kGlyphRows && g.rows[row][column] == '#';
}

// The strokes of one glyph in cell units from its top left corner: lit
// cells side by side or one above the other are joined, and so are diagonal
// neighbours when neither cell between them is lit (otherwise the corner is
// already filled and a diagonal would thicken it); a lit cell with no lit
// neighbour is a dot.
void GlyphStrokes(const Glyph& g, std::vector<TextStroke>& out)
{
    // Each link is emitted only from its left or upper cell (rightward, downward and the two
    // downward diagonals), so no pair of cells is joined twice.
    for (int row = 0; row < kGlyphRows; ++row)
        for (int column = 0; column < kGlyphColumns; ++column) {
            if (!Lit(g, column, row)) continue;
            float cx = column + 0.5f, cy = row + 0.5f;
            if (Lit(g, column + 1, row)) out.push_back({cx, cy, cx + 1, cy});
            if (Lit(g, column, row + 1)) out.push_back({cx, cy, cx, cy + 1});
            // In 'X', cell (0, 1) and cell (1, 2) are lit while (1, 1) and (0, 2) are not, so one
            // stroke runs from (0.5, 1.5) to (1.5, 2.5).
            for (int dc : {-1, 1})
                if (Lit(g, column + dc, row + 1) && !Lit(g, column + dc, row) && !Lit(g, column, row + 1))
                    out.push_back({cx, cy, cx + dc, cy + 1});
            // All eight neighbours are checked, upward ones included, so a cell reached only by a
            // stroke from above gets no extra dot; the single cell of '.' becomes a zero-length
            // stroke, drawn as a round dot.
            bool alone = true;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if ((dr || dc) && Lit(g, column + dc, row + dr)) alone = false;
            if (alone) out.push_back({cx, cy, cx, cy});
        }
}

float SegmentDistance(const TextStroke& s, float x, float y)
{
    float dx = s.bx - s.ax, dy = s.by - s.ay;
    float px = x - s.ax, py = y - s.ay;
    float lengthSquared = dx * dx + dy * dy;
    // t is clamped to [0, 1] so points beyond an end are measured from that end; a zero-length
    // stroke takes t = 0, giving the distance to its point.
    float t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

bool LayoutText(std::string_view text, float centreX, float centreY, float cell, TextLine& line, std::string& error)
{
    // On failure, line keeps the strokes and boxes of the characters before the missing one.
    line = TextLine{};
    line.strokeRadius = kStrokeRadiusCells * cell;
    // For "AB" with cell 10: (2 × 6 − 1) × 10 = 110 pixels wide and 70 high, so centred at (100,
    // 50) its left is 45 and its top 15.
    line.width = (static_cast<float>(text.size()) * kAdvanceCells - 1) * cell;
    line.height = kGlyphRows * cell;
    line.left = centreX - line.width / 2;
    line.top = centreY - line.height / 2;
    std::vector<TextStroke> strokes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = FindGlyph(text[i]);
        if (!glyph) {
            error = std::string("the font has no letter '") + text[i] + "'";
            return false;
        }
        strokes.clear();
        GlyphStrokes(*glyph, strokes);
        // A space makes no strokes and gets no box, but the next letter still moves one advance
        // along because its left comes from i.
        if (strokes.empty()) continue;
        float left = line.left + static_cast<float>(i) * kAdvanceCells * cell;
        // The box covers only the glyph's five columns, not the gap after it; firstStroke is the
        // index at which this glyph's strokes are about to be appended.
        TextGlyphBox box{left, line.top, left + kGlyphColumns * cell, line.top + line.height, line.strokes.size(),
                         strokes.size()};
        for (const TextStroke& s : strokes)
            line.strokes.push_back({left + s.ax * cell, line.top + s.ay * cell, left + s.bx * cell, line.top + s.by * cell});
        line.glyphs.push_back(box);
    }
    return true;
}

float TextDistance(const TextLine& line, float x, float y, float reach)
{
    // Starting at reach makes reach the result whenever nothing nearer is found.
    float nearest = reach;
    for (const TextGlyphBox& g : line.glyphs) {
        // Boxes more than reach outside on any side are skipped without measuring their strokes.
        if (x < g.left - reach || x > g.right + reach || y < g.top - reach || y > g.bottom + reach) continue;
        for (std::size_t i = 0; i < g.strokeCount; ++i)
            nearest = std::min(nearest, SegmentDistance(line.strokes[g.firstStroke + i], x, y) - line.strokeRadius);
    }
    return nearest;
}

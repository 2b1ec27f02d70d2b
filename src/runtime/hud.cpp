// The preview's HUD: its lines of text and their drawing with the font's
// display lists.
#include "runtime/hud.h"

#include "render/gl_extensions.h"
#include "runtime/demo_clock.h"
#include "runtime/runtime_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kFirstChar = 32;  // the first character of the font's lists
constexpr int kLastChar = 126;
constexpr int kMargin = 8;       // pixels from the window's left and top edges
constexpr int kLineHeight = 26;  // the font's 24 pixels and a little air
constexpr int kAscent = 19;      // from a line's top to its baseline
constexpr const char* kIndent = "  ";

// Hundredths of a second as "S.HH": the hundredth the timeline runs in
// (a time a hair before a whole hundredth shows the one before it).
std::string Hundredths(double hundredths)
{
    long long whole = static_cast<long long>(std::floor(hundredths));
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", whole < 0 ? "-" : "", std::llabs(whole) / 100,
                  std::llabs(whole) % 100);
    return text;
}

// Appends `text` as lines of at most `columns` characters, broken after a
// word where one ends in the line, else where the line is full.
void AddWrapped(std::vector<HudLine>& lines, const std::string& text, bool alert, int columns)
{
    const std::size_t width = static_cast<std::size_t>(std::max(columns, 1));
    const std::size_t indent = width > 8 ? std::char_traits<char>::length(kIndent) : 0;
    std::size_t from = 0;
    bool first = true;
    do {
        std::size_t room = first ? width : width - indent;
        std::size_t take = std::min(room, text.size() - from);
        if (from + take < text.size()) {
            std::size_t space = text.rfind(' ', from + take);
            if (space != std::string::npos && space > from) take = space - from;
        }
        lines.push_back(HudLine{(first ? "" : std::string(kIndent, indent)) + text.substr(from, take), alert});
        from += take;
        while (from < text.size() && text[from] == ' ') ++from;
        first = false;
    } while (from < text.size());
}

// The part line: its number, its span and its calls.
std::string PartText(const HudFacts& facts)
{
    if (facts.partCount == 0) return "no timed calls";
    if (facts.part < 0) return "after the last part";
    std::string text = "part " + std::to_string(facts.part + 1) + "/" + std::to_string(facts.partCount) + "  " +
                       Hundredths(facts.partStart) + "-" + Hundredths(facts.partEnd) + " s:";
    if (facts.calls.empty()) text += " no calls";
    for (const std::string& call : facts.calls) text += " " + call;
    return text;
}

// Draws one line at the raster position (x, y) in the current colour.
void DrawText(const std::string& text, int x, int y)
{
    std::string shown = text;
    // Characters the lists do not hold would call other lists.
    for (char& c : shown)
        if (c < kFirstChar || c > kLastChar) c = '?';
    glRasterPos2i(x, y);
    glCallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
}

// Nothing the show may have switched on touches the text: the bitmaps are
// plain colour on every pixel they cover.
void PlainDrawingState(int width, int height)
{
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        if (gGLExtensions.glActiveTextureARB)
            gGLExtensions.glActiveTextureARB(unit);
        else if (unit != GL_TEXTURE0_ARB)
            continue;
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        for (GLenum coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            glDisable(coordinate);
    }
    for (GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND, GL_FOG,
                              GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP, GL_COLOR_MATERIAL})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

}  // namespace

int HudColumns(int width)
{
    if (gFont.advance <= 0.0f) return std::max(width, 1);
    return std::max(1, static_cast<int>((static_cast<float>(width - 2 * kMargin)) / gFont.advance));
}

std::vector<HudLine> HudLines(const HudFacts& facts, int columns)
{
    std::vector<HudLine> lines;
    std::string time = Hundredths(static_cast<double>(facts.showTime * 100.0f)) + " s   frame " +
                       std::to_string(CaptureFrameNear(facts.showTime, CaptureFrameAt(kLatestShowTime)));
    if (facts.paused) time += "   paused";
    AddWrapped(lines, time, false, columns);
    AddWrapped(lines, PartText(facts), false, columns);
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f frames/s", static_cast<double>(facts.framesPerSecond));
    AddWrapped(lines, fps, false, columns);
    if (!facts.reloadError.empty()) AddWrapped(lines, "reload failed: " + facts.reloadError, true, columns);
    if (!facts.warning.empty()) AddWrapped(lines, facts.warning, true, columns);
    return lines;
}

void DrawHud(const std::vector<HudLine>& lines, int width, int height)
{
    if (gFont.base == 0 || lines.empty()) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PlainDrawingState(width, height);
    glListBase(gFont.base - kFirstChar);
    int y = height - kMargin - kAscent;
    for (const HudLine& line : lines) {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        DrawText(line.text, kMargin + 1, y - 1);
        if (line.alert)
            glColor4f(1.0f, 0.85f, 0.2f, 1.0f);
        else
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawText(line.text, kMargin, y);
        y -= kLineHeight;
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The attributes bring back the matrix mode, the viewport, the enables,
    // the list base, the colour and the active texture unit.
    glPopAttrib();
}

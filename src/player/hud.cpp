// The preview's HUD: its lines of text and their drawing with the font's
// display lists.
#include "player/hud.h"

#include "gl/gl.h"
#include "player/demo_clock.h"
#include "player/overlay_drawing.h"
#include "player/run.h"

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
    // Numbered from 0, as `check` lists them.
    std::string text = "part " + std::to_string(facts.part) + " of 0-" + std::to_string(facts.partCount - 1) + "  " +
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
    gl::RasterPos2i(x, y);
    gl::CallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
}

}  // namespace

int HudColumns(int width)
{
    if (gRun.font.advance <= 0.0f) return std::max(width, 1);
    return std::max(1, static_cast<int>((static_cast<float>(width - 2 * kMargin)) / gRun.font.advance));
}

std::vector<HudLine> HudLines(const HudFacts& facts, int columns)
{
    std::vector<HudLine> lines;
    // The time in hundredths as the timeline is handed it (RunTimeline gets
    // the same single-precision product).
    std::string time = Hundredths(static_cast<double>(facts.showTime * 100.0f)) + " s   frame " +
                       std::to_string(CaptureFrameAt(facts.showTime));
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

int HudBandHeight(std::size_t lineCount)
{
    return lineCount == 0 ? 0 : kMargin + static_cast<int>(lineCount) * kLineHeight + kMargin / 2;
}

void DrawHud(const std::vector<HudLine>& lines, int width, int height)
{
    if (gRun.font.base == 0 || lines.empty()) return;
    BeginOverlayDrawing(width, height);
    // The band hides whatever the show left there: a show that never clears
    // its letterbox bars would otherwise keep every earlier frame's text.
    gl::Color4f(0.0f, 0.0f, 0.0f, 1.0f);
    gl::Recti(0, height - HudBandHeight(lines.size()), width, height);
    gl::ListBase(gRun.font.base - kFirstChar);
    int y = height - kMargin - kAscent;
    for (const HudLine& line : lines) {
        gl::Color4f(0.0f, 0.0f, 0.0f, 1.0f);
        DrawText(line.text, kMargin + 1, y - 1);
        if (line.alert)
            gl::Color4f(1.0f, 0.85f, 0.2f, 1.0f);
        else
            gl::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawText(line.text, kMargin, y);
        y -= kLineHeight;
    }
    EndOverlayDrawing();
}

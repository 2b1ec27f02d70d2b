// The preview's HUD: a few lines of text on a black band across the top of
// the window, drawn with the show's font display lists (font.h) after the
// frame's calls, so that nothing the show copies from the screen holds it.
// What it says: the show time the timeline ran the frame at (seconds and
// hundredths, as the timeline takes them) and the number of the frame
// nearest to it (demo_clock.h), "paused" while paused, the timeline part
// (numbered from 0 as `check` lists them) and its calls by name, the frames
// per second, and the last warning or the error of a failed reload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the HUD reports, gathered by the preview once a frame.
struct HudFacts {
    float showTime = 0.0f;  // seconds, as the frame's calls saw it
    bool paused = false;
    int part = -1;          // index of the part drawn; -1 when none covers the time
    int partCount = 0;
    std::int32_t partStart = 0, partEnd = 0;  // hundredths
    std::vector<std::string> calls;           // the part's calls by name, in the order they run
    float framesPerSecond = 0.0f;
    std::string reloadError;  // why the last reload failed; empty when it worked
    std::string warning;      // the newest warning about the show; empty for none
};

struct HudLine {
    std::string text;
    bool alert = false;  // a warning or an error: drawn in its own colour
};

// The HUD's lines for `facts`, none longer than `columns` characters: a
// longer line goes on, indented, on the lines after it.
std::vector<HudLine> HudLines(const HudFacts& facts, int columns);

// How many characters of the font fit across `width` pixels (at least 1).
int HudColumns(int width);

// How many rows at the top of the window the band of `lineCount` lines
// covers (0 for none).
int HudBandHeight(std::size_t lineCount);

// Draws `lines` at the top left of a window of width x height pixels, white
// (alerts yellow) with a black shadow, on an opaque black band across the
// window (HudBandHeight rows). Needs a current GL context and
// the font lists (nothing is drawn without them). Every piece of GL state it
// changes is put back: the show's next frame finds the state its own calls
// left.
void DrawHud(const std::vector<HudLine>& lines, int width, int height);

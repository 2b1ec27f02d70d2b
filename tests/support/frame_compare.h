// Comparing two frames of the same size pixel by pixel, as the two GL
// backends (and the browser) must draw them: the share within a tolerance
// of levels per channel, and where and how far the rest differ.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct FrameDifference {
    int tolerance = 2;     // levels per channel
    double within = 1.0;   // share of pixels whose every channel is within the tolerance
    int beyond = 0;        // pixels with a channel more than the tolerance apart
    int worst = 0;           // largest channel difference
    int worstX = -1, worstY = -1;
    bool outliersIsolated = true;  // no two pixels beyond the tolerance are neighbours
    // Each pixel of `b` against the 3 x 3 pixels around it in `a`: what is
    // left is not an edge one pixel over, as two rasterisers place the
    // pixels an edge half covers. The largest difference left, and how many
    // pixels are still more than 32 apart (single pixels where triangles
    // meet, which each rasteriser leaves uncovered at different places).
    int worstShifted = 0;
    int farShifted = 0;
};

// `a` and `b` hold width x height RGB pixels, rows in the same order.
FrameDifference CompareFrames(int width, int height, std::span<const std::uint8_t> a,
                              std::span<const std::uint8_t> b, int tolerance = 2);

// At least 99.5 % of pixels within 2 levels per channel; the rest, at most
// 0.05 % of the frame, isolated and within 48.
bool FramesMatch(const FrameDifference& d, int width, int height);
std::string Describe(const FrameDifference& d);

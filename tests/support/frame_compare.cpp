/*
 * Measures how two RGB frames differ in three passes. The first finds each pixel's largest channel
 * gap, marks pixels beyond the tolerance and notes the worst. The second checks whether any two
 * marked pixels touch. The third compares each marked pixel of `b` with the 3 x 3 block around it
 * in `a`. FramesMatch judges the result, and Describe words it.
 */
#include "support/frame_compare.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

FrameDifference CompareFrames(int width, int height, std::span<const std::uint8_t> a,
                              std::span<const std::uint8_t> b, int tolerance)
{
    FrameDifference d;
    d.tolerance = tolerance;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    // Mismatched buffer sizes or a non-positive side make every pixel count as beyond, with both
    // worst gaps at their maximum.
    if (width <= 0 || height <= 0 || a.size() != pixels * 3 || b.size() != pixels * 3) {
        d.within = 0;
        d.beyond = static_cast<int>(pixels);
        d.worst = d.worstShifted = 255;
        d.farShifted = static_cast<int>(pixels);
        return d;
    }
    std::vector<bool> off(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        int largest = 0;
        // For example a = (10, 20, 30) and b = (13, 20, 25) give a largest gap of 5, which is
        // beyond the default tolerance of 2.
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[i * 3 + c] - b[i * 3 + c]));
        if (largest > d.worst) {
            d.worst = largest;
            d.worstX = static_cast<int>(i % width);
            d.worstY = static_cast<int>(i / width);
        }
        if (largest > tolerance) {
            off[i] = true;
            ++d.beyond;
        }
    }
    // Diagonal neighbours count as touching. The outer loop stops after the row in which the first
    // touching pair is found.
    for (int y = 0; y < height && d.outliersIsolated; ++y)
        for (int x = 0; x < width; ++x) {
            if (!off[static_cast<std::size_t>(y) * width + x]) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < width && ny < height &&
                        off[static_cast<std::size_t>(ny) * width + nx])
                        d.outliersIsolated = false;
                }
        }
    // Within is the share of unmarked pixels: 3 marked pixels out of 4096 give 0.99927.
    d.within = 1.0 - static_cast<double>(d.beyond) / static_cast<double>(pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (!off[i]) continue;
            int nearest = 255;
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const std::size_t j = static_cast<std::size_t>(ny) * width + nx;
                    int largest = 0;
                    // Neighbours come from `a` and the centre from `b`. The smallest gap over the
                    // block, the pixel itself included, is what is left once a one-pixel shift is
                    // allowed.
                    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[j * 3 + c] - b[i * 3 + c]));
                    nearest = std::min(nearest, largest);
                }
            d.worstShifted = std::max(d.worstShifted, nearest);
            // Only marked pixels are visited, so both shifted figures stay 0 when no pixel is
            // beyond the tolerance.
            d.farShifted += nearest > 32;
        }
    return d;
}

bool FramesMatch(const FrameDifference& d, int width, int height)
{
    if (d.beyond == 0) return true;
    const double share = static_cast<double>(d.beyond) / (static_cast<double>(width) * height);
    // In a 640 x 480 frame, 0.05 % allows at most 153 differing pixels. The shifted figures play
    // no part in this decision.
    return d.within >= 0.995 && share <= 0.0005 && d.outliersIsolated && d.worst <= 48;
}

std::string Describe(const FrameDifference& d)
{
    return std::to_string(d.within * 100.0) + " % of pixels within " + std::to_string(d.tolerance) + " levels (" +
           std::to_string(d.beyond) +
           " beyond), worst difference " + std::to_string(d.worst) + " at (" + std::to_string(d.worstX) + ", " +
           std::to_string(d.worstY) + ")" + (d.outliersIsolated ? "" : ", differing pixels side by side") +
           "; one pixel over: worst " + std::to_string(d.worstShifted) + ", " + std::to_string(d.farShifted) +
           " pixels beyond 32";
}

/*
 * Turns integer hashes of lattice points into 2D gradient noise that can tile, and into sums of
 * octaves of that noise. Hash2 mixes a point with the seed, and HashUnit scales the result to [0,
 * 1). Corner reads that value as an angle and takes the dot product of the resulting unit gradient
 * with the offset. GradientNoise wraps the four corners of the cell by the periods and blends
 * their four products with Fade. Fbm layers calls to GradientNoise, doubling the coordinates and
 * the periods at each octave.
 */
#include "noise.h"

#include <cmath>

namespace {

int Wrap(int i, int period)
{
    // A period of zero or less means the noise does not repeat, so the index passes through
    // unchanged.
    if (period <= 0) return i;
    // C++ % keeps the sign of i, so Wrap(-1, 4) gives -1 here and 3 after the line below.
    int m = i % period;
    return m < 0 ? m + period : m;
}

// Quintic fade: the noise's slope is continuous across cell borders.
float Fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// The dot product of the lattice point's unit gradient with the offset.
float Corner(int ix, int iy, float dx, float dy, std::uint32_t seed)
{
    float angle = HashUnit(ix, iy, seed) * 6.2831853f;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

}  // namespace

std::uint32_t Hash2(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float HashUnit(int x, int y, std::uint32_t seed)
{
    // Only the top 24 bits are kept, so every value is exact in a float and the largest is
    // 16777215/16777216, below 1.
    return static_cast<float>(Hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float GradientNoise(float x, float y, int periodX, int periodY, std::uint32_t seed)
{
    float fx = std::floor(x), fy = std::floor(y);
    // Taking the floor before the cast puts x = -0.3 in cell -1; a plain truncation would put it
    // in cell 0.
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    float dx = x - fx, dy = y - fy;
    // x0 + 1 is wrapped on its own: with period 4 and x0 = 3 it becomes 0, so the last cell blends
    // into the first.
    int xa = Wrap(x0, periodX), xb = Wrap(x0 + 1, periodX);
    int ya = Wrap(y0, periodY), yb = Wrap(y0 + 1, periodY);
    float n00 = Corner(xa, ya, dx, dy, seed);
    float n10 = Corner(xb, ya, dx - 1, dy, seed);
    float n01 = Corner(xa, yb, dx, dy - 1, seed);
    float n11 = Corner(xb, yb, dx - 1, dy - 1, seed);
    float u = Fade(dx), v = Fade(dy);
    float top = n00 + (n10 - n00) * u;
    float bottom = n01 + (n11 - n01) * u;
    // 2D gradient noise stays within ±sqrt(0.5); scale it to about ±1.
    return (top + (bottom - top) * v) * 1.4142135f;
}

float Fbm(float x, float y, int octaves, int periodX, int periodY, std::uint32_t seed)
{
    float sum = 0, amplitude = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets a seed offset by 101 per octave, so the layers are not scaled copies of
        // one another.
        sum += amplitude * GradientNoise(x, y, periodX, periodY, seed + static_cast<std::uint32_t>(i) * 101u);
        total += amplitude;
        x *= 2;
        y *= 2;
        // Doubling the period along with the coordinates keeps every octave repeating at the same
        // input distance as the first. A period of 0 stays 0.
        periodX *= 2;
        periodY *= 2;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// Pictures for the show's texture generator: a picture of floating-point RGB
// pixels, the colour arithmetic its painters use, and its encodings as the
// TGA and JPEG files the engine reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

inline float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Rgb Mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
// 0 below `edge0`, 1 above `edge1`, a smooth S between (edges may be reversed).
inline float Smoothstep(float edge0, float edge1, float x)
{
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A colour from 0-255 components, as pictures are usually described.
inline Rgb FromBytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top row first, left to right

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A picture whose every pixel is the mean of `samples` × `samples` calls of
// `colour(x, y)` spread over the pixel: x and y in pixels from the top left
// corner, so that hard edges come out anti-aliased.
Picture Paint(int width, int height, int samples, const std::function<Rgb(float x, float y)>& colour);

// The picture as the engine's TGA form (rows bottom up) and as a baseline
// JPEG of the given quality.
std::vector<std::uint8_t> TgaBytes(const Picture& picture);
std::vector<std::uint8_t> JpegBytes(const Picture& picture, int quality);

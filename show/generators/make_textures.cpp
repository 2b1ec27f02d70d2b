// make_show_textures OUT_DIR: paints every picture of the show (floors,
// walls, metal, wood, glass, fire, particles, clouds, titles and captions)
// from noise, gradients and shapes, and writes them as TGA and JPEG files
// into OUT_DIR. Fixed seeds: every run writes the same bytes. Prints nothing
// but errors.
#include "block_font.h"
#include "noise.h"
#include "picture.h"

#include "common/file_replacement.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSide = 256;     // the side of the square textures
constexpr int kJpegQuality = 90;
// Samples per pixel side for pictures with hard edges (mortar, grout, rims).
constexpr int kEdgeSamples = 2;

float Fract(float x) { return x - std::floor(x); }

// Distance from `v` to the nearest multiple of `step`.
float DistanceToGrid(float v, float step)
{
    float m = std::fmod(v, step);
    return std::min(m, step - m);
}

struct Vec3 {
    float x, y, z;
};

Vec3 Normalised(Vec3 v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---------------------------------------------------------------------------
// Floors and walls

// Polished marble, 2 × 2 tiles alternating cream and dark green, each with
// its own veins, between thin dark joints.
Rgb Marble(float x, float y)
{
    const float tile = kSide / 2.0f;
    int tx = static_cast<int>(x / tile), ty = static_cast<int>(y / tile);
    bool green = (tx + ty) % 2 == 1;
    std::uint32_t seed = 100 + static_cast<std::uint32_t>(ty * 2 + tx);
    float u = x / kSide, v = y / kSide;

    // Each tile is framed by joints, so its veins need not run on into the
    // next one: plain noise, turned to the tile's own slant.
    float angle = (green ? 0.65f : -0.85f) + 0.5f * HashUnit(tx, ty, 7);
    float ax = u * std::cos(angle) + v * std::sin(angle), ay = -u * std::sin(angle) + v * std::cos(angle);
    float warp = Fbm(ax * 3, ay * 3, 4, 0, 0, seed);
    // Ridged noise: thin bright lines where the noise crosses zero.
    float ridge = 1 - std::abs(Fbm(ax * 2.2f + warp * 0.7f, ay * 5 + warp * 0.7f, 4, 0, 0, seed + 10));
    float fine = 1 - std::abs(Fbm(ax * 6 + warp, ay * 9, 4, 0, 0, seed + 11));
    float vein = std::pow(ridge, 24.0f) + 0.25f * std::pow(ridge, 5.0f);
    float hairline = 0.5f * std::pow(fine, 40.0f);
    float cloud = 0.5f + 0.5f * Fbm(u * 6 + 11, v * 6, 5, 0, 0, seed + 20);

    Rgb colour;
    if (green) {
        colour = Mix(FromBytes(12, 48, 32), FromBytes(30, 86, 58), cloud);
        colour = Mix(colour, FromBytes(170, 205, 182), Clamp01(vein * 0.8f + hairline));
    } else {
        colour = Mix(FromBytes(214, 200, 172), FromBytes(240, 230, 208), cloud);
        colour = Mix(colour, FromBytes(120, 108, 94), Clamp01(vein * 0.7f + hairline));
    }
    // A soft sheen of the polish, then the joints: a dark line with a faint
    // light edge on each side.
    colour = colour * (0.94f + 0.08f * Fbm(u * 2, v * 2, 2, 2, 2, 5));
    float joint = std::min(DistanceToGrid(x, tile), DistanceToGrid(y, tile));
    colour = colour * (1 + 0.08f * Smoothstep(3.5f, 1.5f, joint));
    return Mix(colour, FromBytes(38, 34, 30), Smoothstep(1.6f, 0.6f, joint));
}

// Sandstone blocks in four courses, each course shifted by half a block,
// with thin recessed mortar.
Rgb Stone(float x, float y)
{
    const float courseHeight = kSide / 4.0f, blockWidth = kSide / 2.0f;
    int course = static_cast<int>(y / courseHeight);
    float bx = std::fmod(x + (course % 2) * blockWidth / 2, static_cast<float>(kSide));
    int block = static_cast<int>(bx / blockWidth);
    float lx = std::fmod(bx, blockWidth), ly = std::fmod(y, courseHeight);
    float u = x / kSide, v = y / kSide;

    // Worn edges: the block's outline wanders by a pixel or two.
    float wear = 1.2f * Fbm(u * 16, v * 16, 3, 16, 16, 31);
    float fromLeft = lx + wear, fromRight = blockWidth - lx + wear;
    float fromTop = ly + wear, fromBottom = courseHeight - ly + wear;
    float edge = std::min(std::min(fromLeft, fromRight), std::min(fromTop, fromBottom));
    float inBlock = Smoothstep(1.0f, 2.2f, edge);

    float tint = HashUnit(block, course, 3) - 0.5f;
    Rgb sand = Mix(FromBytes(196, 160, 112), FromBytes(214, 182, 130), HashUnit(block, course, 4));
    sand = sand * (1 + 0.10f * tint);
    float strata = Fbm(u * 2, v * 24, 4, 2, 24, 41);
    float grain = Fbm(u * 40, v * 40, 2, 40, 40, 42);
    float speck = HashUnit(static_cast<int>(x), static_cast<int>(y), 43) - 0.5f;
    sand = sand * (1 + 0.07f * strata + 0.05f * grain + 0.05f * speck);
    // Light from above left: the top and left rims catch it, the others fall off.
    float rim = 0.10f * Smoothstep(6, 2, std::min(fromTop, fromLeft)) - 0.14f * Smoothstep(6, 2, std::min(fromBottom, fromRight));
    sand = sand * (1 + rim);

    Rgb mortar = FromBytes(150, 138, 118) * (0.8f + 0.1f * grain);
    return Mix(mortar, sand, inBlock);
}

// Pale fluted stone: twelve concave flutes with narrow flat fillets between
// them, lit from the left, so the flutes read as grooves round a column.
Rgb Column(float x, float y)
{
    const float flute = kSide / 12.0f, fillet = 0.16f;
    float p = std::fmod(x, flute) / flute;
    float u = x / kSide, v = y / kSide;
    float shade, depth = 0;
    if (p < fillet) {
        shade = 0.88f;
    } else {
        float q = (p - fillet) / (1 - fillet);
        float slope = 2 * q - 1;  // the groove's normal leans from -1 to 1 across it
        Vec3 normal = Normalised({slope * 0.9f, 0, std::sqrt(1 - 0.81f * slope * slope)});
        shade = 0.45f + 0.55f * std::max(0.0f, Dot(normal, Normalised({-0.55f, 0, 0.8f})));
        depth = 1 - slope * slope;
    }
    Rgb stone = Mix(FromBytes(222, 214, 196), FromBytes(238, 232, 218), 0.5f + 0.5f * Fbm(u * 4, v * 4, 5, 4, 4, 51));
    float streaks = Fbm(u * 24, v * 2, 3, 24, 2, 52);
    stone = stone * (1 + 0.05f * streaks + 0.03f * Fbm(u * 32, v * 32, 2, 32, 32, 53));
    return stone * (shade * (1 - 0.12f * depth) + 0.12f);
}

// Dark gold metal, brushed sideways: fine streaks along each row, a broad
// sheen band and a few darker weathered patches.
Rgb Bronze(float x, float y)
{
    float u = x / kSide, v = y / kSide;
    float broad = 0.5f + 0.5f * Fbm(u * 2, v * 2, 3, 2, 2, 61);
    float streaks = Fbm(u * 2, v * 96, 3, 2, 96, 62);
    float scratches = GradientNoise(u * 12, y, 12, kSide, 63);
    Rgb metal = Mix(FromBytes(62, 42, 12), FromBytes(160, 114, 40), 0.45f * broad + 0.55f * (0.5f + 0.5f * streaks));
    metal = metal * (1 + 0.12f * scratches);
    float sheen = std::pow(0.5f + 0.5f * std::sin(2 * kPi * v + 1.2f), 6.0f);
    metal = metal + FromBytes(150, 118, 60) * (0.6f * sheen * (0.7f + 0.3f * streaks));
    float patina = Smoothstep(0.3f, 0.65f, Fbm(u * 5 + 2.5f, v * 5, 5, 5, 5, 64));
    return Mix(metal, FromBytes(48, 38, 20), 0.5f * patina);
}

// Wood grain across a board: `along` and `across` in pixels, `seed` per board.
Rgb Grain(float along, float across, std::uint32_t seed)
{
    float a = along / kSide, c = across / kSide;
    float wobble = Fbm(a * 2, c * 3, 4, 0, 0, seed);
    float rings = Fract(c * 11 + wobble * 1.8f + a * 0.3f);
    float line = Smoothstep(0.0f, 0.25f, rings) * Smoothstep(1.0f, 0.55f, rings);
    float fibres = Fbm(a * 3, c * 90, 3, 0, 0, seed + 1);
    Rgb wood = Mix(FromBytes(120, 76, 38), FromBytes(188, 136, 80), 0.35f + 0.5f * line);
    wood = wood * (0.92f + 0.12f * fibres) * (0.9f + 0.2f * HashUnit(static_cast<int>(seed), 0, 71));
    return wood;
}

// The face of a crate: a frame of four boards round vertical planks, with
// dark gaps, the planks in the frame's shadow near it, and a nail at each
// end of the frame's boards.
Rgb Wood(float x, float y)
{
    const float frame = 28, planks = 4;
    const float side = static_cast<float>(kSide);
    float toFrameEdge = std::min(std::min(x, side - x), std::min(y, side - y));
    Rgb colour;
    float gap;
    if (toFrameEdge < frame) {
        // Side boards run the full height; the top and bottom ones sit between them.
        bool sideBoard = x < frame || x > side - frame;
        int board = sideBoard ? (x < frame ? 0 : 1) : (y < frame ? 2 : 3);
        colour = sideBoard ? Grain(y, x, 80 + board) : Grain(x, y, 80 + board);
        colour = colour * 1.06f;
        float innerEdge = frame - toFrameEdge;
        gap = std::min(toFrameEdge, innerEdge);
        if (!sideBoard) gap = std::min(gap, std::min(x - frame, side - frame - x));
        // Nails near the ends of each board.
        for (float nx : {frame / 2, side - frame / 2})
            for (float ny : {frame / 2, side - frame / 2}) {
                float d = std::hypot(x - nx, y - ny);
                colour = Mix(colour, FromBytes(40, 36, 34), Smoothstep(3.2f, 2.2f, d));
                colour = colour + Rgb{0.35f, 0.33f, 0.3f} * Smoothstep(1.3f, 0.3f, std::hypot(x - nx + 0.8f, y - ny + 0.8f));
            }
    } else {
        float width = (side - 2 * frame) / planks;
        float px = x - frame;
        int plank = std::min(static_cast<int>(px / width), static_cast<int>(planks) - 1);
        colour = Grain(y, px + 37 * plank, 90 + plank) * 0.9f;
        gap = std::min(DistanceToGrid(px, width), toFrameEdge - frame);
        // The frame stands proud: a shadow on the planks beside it.
        colour = colour * (0.72f + 0.28f * Smoothstep(0, 9, toFrameEdge - frame));
    }
    return Mix(FromBytes(28, 18, 10), colour, Smoothstep(0.4f, 1.6f, gap));
}

// A stage floor of 4 × 4 dark slate tiles with thin light grout.
Rgb Tiles(float x, float y)
{
    const float tile = kSide / 4.0f;
    int tx = static_cast<int>(x / tile), ty = static_cast<int>(y / tile);
    float lx = std::fmod(x, tile), ly = std::fmod(y, tile);
    float u = x / kSide, v = y / kSide;
    float pick = HashUnit(tx, ty, 91);
    Rgb slate = Mix(FromBytes(38, 44, 54), FromBytes(50, 56, 58), pick);
    // Cleft layers running at a slant of the tile's own.
    float angle = HashUnit(tx, ty, 92) * kPi;
    float along = lx * std::cos(angle) + ly * std::sin(angle);
    float across = -lx * std::sin(angle) + ly * std::cos(angle);
    float layers = Fbm(along / 40 + tx * 3.3f, across / 6 + ty * 5.1f, 4, 0, 0, 93);
    float grain = Fbm(u * 48, v * 48, 2, 48, 48, 94);
    slate = slate * (1 + 0.18f * layers + 0.08f * grain);
    float toLeft = lx, toTop = ly, toRight = tile - lx, toBottom = tile - ly;
    slate = slate * (1 + 0.22f * Smoothstep(4, 1, std::min(toLeft, toTop)) - 0.2f * Smoothstep(4, 1, std::min(toRight, toBottom)));
    float grout = std::min(std::min(toLeft, toRight), std::min(toTop, toBottom));
    Rgb mortar = FromBytes(168, 166, 158) * (0.92f + 0.08f * grain);
    return Mix(mortar, slate, Smoothstep(0.7f, 1.7f, grout));
}

// ---------------------------------------------------------------------------
// The emblem

// Signed distance from (x, y) to a closed polygon, negative inside.
float PolygonDistance(const std::vector<std::array<float, 2>>& points, float x, float y)
{
    float nearest = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        auto [ax, ay] = points[j];
        auto [bx, by] = points[i];
        float ex = bx - ax, ey = by - ay, px = x - ax, py = y - ay;
        float t = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        nearest = std::min(nearest, std::hypot(px - ex * t, py - ey * t));
        if ((ay > y) != (by > y) && x < ax + (y - ay) / (by - ay) * ex) inside = !inside;
    }
    return inside ? -nearest : nearest;
}

// An eight-pointed star round the origin, one point straight up.
std::vector<std::array<float, 2>> StarPoints(float outer, float inner)
{
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i < 16; ++i) {
        float angle = i * kPi / 8 - kPi / 2;
        float r = i % 2 ? inner : outer;
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return points;
}

// A rounded ridge between radii `from` and `to`, `height` pixels high.
float Ridge(float r, float from, float to, float height)
{
    if (r <= from || r >= to) return 0;
    float t = (r - from) / (to - from) * 2 - 1;
    return height * std::sqrt(1 - t * t);
}

struct Emblem {
    static constexpr float kRadius = 118;
    std::vector<std::array<float, 2>> star = StarPoints(74, 31);

    // The height of the raised gold, in pixels, at (x, y) from the centre.
    float Height(float x, float y) const
    {
        float r = std::hypot(x, y);
        if (r >= kRadius) return 0;
        float h = 2 + 0.4f * GradientNoise(x / 5, y / 5, 0, 0, 101);  // the hammered plate
        h = std::max(h, Ridge(r, kRadius - 16, kRadius, 8) - 1.5f * Ridge(r, kRadius - 10, kRadius - 6, 1));
        h = std::max(h, Ridge(r, 80, 88, 6));
        // Twenty-four beads between the rings.
        float angle = std::atan2(y, x);
        float slot = std::round(angle / (2 * kPi / 24)) * (2 * kPi / 24);
        float bead = std::hypot(x - 96 * std::cos(slot), y - 96 * std::sin(slot));
        h = std::max(h, Ridge(bead, -5, 5, 5));
        // The star's faces rise from its edge to ridges along its points.
        float d = r < 75 ? PolygonDistance(star, x, y) : 1;
        if (d < 0) h = std::max(h, 3 + std::min(-d, 14.0f) * 0.75f);
        h = std::max(h, Ridge(r, -12, 12, 16));
        return h;
    }
};

// A round gold emblem (two rings, a circle of beads, an eight-pointed star
// and a boss) on dark stone, lit from the top left.
Rgb EmblemPixel(const Emblem& emblem, float x, float y)
{
    float cx = x - kSide / 2.0f, cy = y - kSide / 2.0f;
    float r = std::hypot(cx, cy);
    float u = x / kSide, v = y / kSide;
    Rgb stone = Mix(FromBytes(30, 29, 28), FromBytes(52, 49, 46), 0.5f + 0.5f * Fbm(u * 5, v * 5, 5, 5, 5, 111));
    stone = stone * (0.9f + 0.1f * (HashUnit(static_cast<int>(x), static_cast<int>(y), 112)));
    // The emblem's shadow on the stone, cast down and to the right.
    float shadow = Smoothstep(Emblem::kRadius + 10, Emblem::kRadius - 2, std::hypot(cx - 4, cy - 5));
    stone = stone * (1 - 0.55f * shadow);

    const float e = 0.5f;
    float h = emblem.Height(cx, cy);
    float dx = (emblem.Height(cx + e, cy) - emblem.Height(cx - e, cy)) / (2 * e);
    float dy = (emblem.Height(cx, cy + e) - emblem.Height(cx, cy - e)) / (2 * e);
    Vec3 normal = Normalised({-dx, -dy, 1});
    Vec3 light = Normalised({-0.5f, -0.6f, 0.75f});
    float diffuse = std::max(0.0f, Dot(normal, light));
    Vec3 half = Normalised({light.x, light.y, light.z + 1});
    float specular = std::pow(std::max(0.0f, Dot(normal, half)), 28.0f);
    Rgb gold = Mix(FromBytes(120, 82, 24), FromBytes(214, 164, 70), Clamp01(h / 12));
    Rgb lit = gold * (0.35f + 0.75f * diffuse) + Rgb{1.0f, 0.9f, 0.6f} * (0.6f * specular);
    return Mix(stone, lit, Smoothstep(Emblem::kRadius + 0.5f, Emblem::kRadius - 0.5f, r));
}

// ---------------------------------------------------------------------------
// Glass, fire, sparks, clouds

// Thin cyan and white streaks on black, slanting at 45 degrees; they repeat
// across the picture's edges, so the texture tiles.
Rgb Glass(float x, float y)
{
    float u = x / kSide, v = y / kSide;
    // One unit of u + v is kSide / sqrt(2) pixels across the streaks.
    const float pixelsPerUnit = kSide / std::sqrt(2.0f);
    struct Streak {
        float at, width, brightness;
        bool white;
    };
    static const Streak streaks[] = {{0.06f, 1.2f, 0.9f, false}, {0.11f, 3.0f, 0.35f, false}, {0.24f, 0.9f, 1.0f, true},
                                     {0.31f, 1.6f, 0.6f, false}, {0.47f, 4.5f, 0.25f, false}, {0.55f, 1.0f, 0.85f, true},
                                     {0.59f, 0.8f, 0.7f, false}, {0.73f, 2.0f, 0.5f, false}, {0.84f, 0.9f, 0.95f, true},
                                     {0.93f, 1.4f, 0.55f, false}};
    Rgb colour;
    float along = u - v;
    for (std::size_t i = 0; i < std::size(streaks); ++i) {
        const Streak& s = streaks[i];
        float d = std::abs(Fract(u + v - s.at + 0.5f) - 0.5f) * pixelsPerUnit;
        float core = std::exp(-(d / s.width) * (d / s.width));
        float halo = 0.18f * std::exp(-d / (s.width * 5));
        float fade = 0.55f + 0.45f * GradientNoise(along * 3, static_cast<float>(i) * 7.3f, 3, 0, 121);
        Rgb tone = s.white ? Rgb{0.95f, 0.98f, 1.0f} : Rgb{0.25f, 0.85f, 1.0f};
        colour = colour + tone * (s.brightness * fade * (core + halo));
    }
    return colour;
}

// The fire ramp from deep red through orange to yellow, `heat` in 0..1.
Rgb FireColour(float heat)
{
    const Rgb stops[] = {FromBytes(40, 2, 0), FromBytes(150, 14, 0), FromBytes(224, 60, 4), FromBytes(255, 140, 16),
                         FromBytes(255, 214, 90)};
    float at = Clamp01(heat) * (std::size(stops) - 1);
    int i = std::min(static_cast<int>(at), static_cast<int>(std::size(stops)) - 2);
    return Mix(stops[i], stops[i + 1], at - i);
}

// A fire swirl: three spiral arms wound round the centre, torn by turbulence,
// hottest towards the middle.
Rgb Hell(float x, float y)
{
    float cx = (x - kSide / 2.0f) / (kSide / 2.0f), cy = (y - kSide / 2.0f) / (kSide / 2.0f);
    float r = std::hypot(cx, cy), angle = std::atan2(cy, cx);
    float u = x / kSide, v = y / kSide;
    float turbulence = Fbm(u * 4, v * 4, 5, 0, 0, 131);
    float flicker = Fbm(u * 12, v * 12, 3, 0, 0, 132);
    float spiral = std::sin(3 * angle + 7 * std::log(r + 0.08f) * 1.6f + 2.2f * turbulence);
    float heat = 0.5f + 0.5f * spiral + 0.15f * flicker;
    heat = heat * (0.72f + 0.28f * std::exp(-r * 1.2f)) + 0.3f * std::exp(-r * r * 12);
    return FireColour(heat);
}

// A particle: a soft round dot, white-yellow in the middle, black at its rim.
Rgb Spark(float x, float y, float side)
{
    float r = std::hypot(x - side / 2, y - side / 2) / (side / 2);
    float body = std::pow(Clamp01(1 - r), 1.7f);
    float core = std::exp(-(r / 0.22f) * (r / 0.22f));
    return Rgb{1.0f, 0.78f, 0.38f} * body + Rgb{0.0f, 0.22f, 0.5f} * (core * body);
}

// Clouds on black, wider than high, repeating left to right; `seed`,
// `scale` (features across the picture) and colours make the two layers.
Rgb Clouds(float x, float y, std::uint32_t seed, int scale, Rgb thin, Rgb thick, float brightness)
{
    float u = x / kSide, v = y / kSide;
    float wx = Fbm(u * 3, v * 3, 4, 3, 0, seed);
    float wy = Fbm(u * 3 + 1.7f, v * 3 + 9.2f, 4, 3, 0, seed + 1);
    float density = Fbm((u + 0.12f * wx) * scale, (v + 0.08f * wy) * scale * 2.5f, 6, scale, 0, seed + 2);
    float cover = std::pow(Smoothstep(-0.2f, 0.5f, density), 1.5f);
    // Fade out at the top and bottom rows, which repeat into each other.
    cover *= Smoothstep(0, 0.18f, v) * Smoothstep(1, 0.82f, v);
    return Mix(thin, thick, cover) * (cover * brightness);
}

// ---------------------------------------------------------------------------
// Lettering

struct TextLook {
    Rgb top, bottom;    // the letters' colour from their top to their bottom
    Rgb glow;
    float glowReach;    // pixels
    float glowStrength;
};

struct TextLineSpec {
    const char* text;
    float centreY, cell;
    TextLook look;
};

// Lines of text on black, each letter filled with its gradient, its centre
// lines a little brighter than its edges, a soft glow round it.
bool PaintText(int width, int height, const std::vector<TextLineSpec>& specs, Picture& picture, std::string& error)
{
    std::vector<TextLine> lines(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (!LayoutText(specs[i].text, width / 2.0f, specs[i].centreY, specs[i].cell, lines[i], error)) return false;
    picture = Paint(width, height, 1, [&](float x, float y) {
        Rgb colour;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const TextLook& look = specs[i].look;
            const TextLine& line = lines[i];
            float d = TextDistance(line, x, y, look.glowReach);
            float glow = std::pow(Clamp01(1 - std::max(d, 0.0f) / look.glowReach), 3.0f);
            colour = colour + look.glow * (look.glowStrength * glow);
            float cover = Clamp01(0.5f - d);
            if (cover > 0) {
                float t = Clamp01((y - line.top) / line.height);
                Rgb fill = Mix(look.top, look.bottom, t) * (0.78f + 0.22f * Smoothstep(0, line.strokeRadius * 0.7f, -d));
                colour = Mix(colour, fill, cover);
            }
        }
        return colour;
    });
    return true;
}

const TextLook kGoldTitle = {FromBytes(255, 236, 160), FromBytes(200, 128, 30), FromBytes(255, 150, 40), 30, 0.55f};
const TextLook kGoldSmall = {FromBytes(250, 226, 170), FromBytes(214, 170, 96), FromBytes(255, 170, 70), 10, 0.3f};
const TextLook kWhiteGold = {FromBytes(255, 250, 236), FromBytes(240, 206, 130), FromBytes(255, 190, 90), 16, 0.4f};
const TextLook kCaption = {FromBytes(255, 255, 255), FromBytes(220, 226, 236), FromBytes(170, 190, 230), 11, 0.35f};

// ---------------------------------------------------------------------------
// The files

// Paints one picture; false with `error` set when it cannot be painted.
using Painter = std::function<bool(Picture& picture, std::string& error)>;

struct OutputFile {
    const char* name;
    Painter paint;
};

// A painter of a picture that cannot fail.
Painter Plain(int width, int height, int samples, std::function<Rgb(float x, float y)> colour)
{
    return [=](Picture& picture, std::string&) {
        picture = Paint(width, height, samples, colour);
        return true;
    };
}

Painter Lettering(int width, int height, std::vector<TextLineSpec> lines)
{
    return [=](Picture& picture, std::string& error) { return PaintText(width, height, lines, picture, error); };
}

std::vector<OutputFile> OutputFiles()
{
    auto emblem = std::make_shared<Emblem>();
    return {
        {"marble.jpg", Plain(kSide, kSide, kEdgeSamples, Marble)},
        {"stone.tga", Plain(kSide, kSide, kEdgeSamples, Stone)},
        {"column.tga", Plain(kSide, kSide, kEdgeSamples, Column)},
        {"bronze.tga", Plain(kSide, kSide, 1, Bronze)},
        {"wood.tga", Plain(kSide, kSide, kEdgeSamples, Wood)},
        {"tiles.jpg", Plain(kSide, kSide, kEdgeSamples, Tiles)},
        {"emblem.tga", Plain(kSide, kSide, kEdgeSamples, [emblem](float x, float y) { return EmblemPixel(*emblem, x, y); })},
        {"glass.tga", Plain(kSide, kSide, kEdgeSamples, Glass)},
        {"hell.jpg", Plain(kSide, kSide, 1, Hell)},
        {"spark.tga", Plain(64, 64, kEdgeSamples, [](float x, float y) { return Spark(x, y, 64); })},
        {"clouds_near.tga", Plain(kSide, kSide, 1, [](float x, float y) {
             return Clouds(x, y, 141, 3, FromBytes(120, 150, 210), FromBytes(240, 246, 255), 1.0f);
         })},
        {"clouds_far.tga", Plain(kSide, kSide, 1, [](float x, float y) {
             return Clouds(x, y, 151, 2, FromBytes(90, 54, 160), FromBytes(190, 150, 240), 0.8f);
         })},
        {"title.jpg", Lettering(512, 256, {{"MIRAVELD", 112, 9, kGoldTitle}, {"A REAL-TIME SHOW", 184, 3.2f, kGoldSmall}})},
        {"credits.tga", Lettering(512, 256, {{"MADE FROM SOURCE", 100, 4.6f, kWhiteGold}, {"MIRAVELD 2026", 160, 4.6f, kWhiteGold}})},
        {"caption_hall.tga", Lettering(512, 64, {{"THE HALL", 32, 5, kCaption}})},
        {"caption_shadows.tga", Lettering(512, 64, {{"LIGHT AND SHADOW", 32, 5, kCaption}})},
        {"caption_fire.tga", Lettering(512, 64, {{"FIRE", 32, 5, kCaption}})},
        {"caption_descent.tga", Lettering(512, 64, {{"DESCENT", 32, 5, kCaption}})},
        {"caption_rays.tga", Lettering(512, 64, {{"RAYS", 32, 5, kCaption}})},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_show_textures OUT_DIR\n");
        return 2;
    }
    // The folder first, so that a wrong one fails before any work is done.
    std::error_code ec;
    fs::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "make_show_textures: cannot create the folder %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::string error;
    for (const OutputFile& file : OutputFiles()) {
        Picture picture(0, 0);
        bool ok = file.paint(picture, error);
        if (ok) {
            bool jpeg = std::string_view(file.name).ends_with(".jpg");
            std::vector<std::uint8_t> bytes = jpeg ? JpegBytes(picture, kJpegQuality) : TgaBytes(picture);
            ok = WriteFileReplacing(fs::path(argv[1]) / file.name, bytes, error);
        }
        if (!ok) {
            std::fprintf(stderr, "make_show_textures: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

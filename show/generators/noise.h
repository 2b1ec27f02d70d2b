// Procedural noise for the show's pictures: gradient noise and its fractal
// sums (fBm), tileable, from integer hashes only, so that every run paints
// the same pixels.
#pragma once

#include <cstdint>

// A well-mixed 32-bit hash of the lattice point (x, y) under `seed`.
std::uint32_t Hash2(int x, int y, std::uint32_t seed);
// The same hash mapped to [0, 1).
float HashUnit(int x, int y, std::uint32_t seed);

// Gradient noise at (x, y), in about [-1, 1], repeating every `periodX`
// lattice cells across and `periodY` down (0: no repeat).
float GradientNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);

// `octaves` layers of gradient noise, each at twice the frequency and half
// the amplitude of the one before, normalised back to about [-1, 1]. The
// periods are those of the first octave, so the sum repeats as it does.
float Fbm(float x, float y, int octaves, int periodX, int periodY, std::uint32_t seed);

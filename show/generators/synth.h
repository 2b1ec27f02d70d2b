// The building blocks of the show's synthesizer: stereo tracks of float
// samples, band-limited oscillators, ADSR envelopes, a state-variable
// filter and a seeded noise source. Everything is computed from the sample
// index, so every run gives the same samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSampleRate = 44100;
constexpr float kTwoPi = 6.28318531f;

// A stereo sound, one float per channel and frame, full scale at ±1.
struct StereoTrack {
    std::vector<float> left, right;

    explicit StereoTrack(std::size_t frames) : left(frames), right(frames) {}
    std::size_t Frames() const { return left.size(); }
    // Adds a frame's worth of sound; frames past the end are dropped.
    void Add(std::size_t frame, float l, float r)
    {
        if (frame >= left.size()) return;
        left[frame] += l;
        right[frame] += r;
    }
    // Adds `other` times `gain`, frame for frame.
    void Mix(const StereoTrack& other, float gain);
};

// The first frame at or after `seconds`.
std::size_t FrameAt(double seconds);

// Equal-tempered pitch of a MIDI note (69 = A4 = 440 Hz).
float NoteFrequency(float midiNote);

// Left and right gains for a position from -1 (left) to 1 (right) that keep
// the loudness the same across the field.
void PanGains(float pan, float& left, float& right);

// Attack, decay to the sustain level, and release once the note is let go
// after `held` seconds. Times in seconds.
struct Adsr {
    float attack, decay, sustain, release;
    // The level `t` seconds after the note started.
    float Level(float t, float held) const;
    // How long the note sounds in all: held plus its release.
    float Length(float held) const { return held + release; }
};

// A band-limited oscillator: sawtooth, pulse, triangle or sine, advanced one
// sample at a time at any frequency. polyBLEP corrections take the aliasing
// out of the sawtooth's and the pulse's jumps.
enum class Wave { kSaw, kPulse, kTriangle, kSine };
struct Oscillator {
    Wave wave = Wave::kSaw;
    float phase = 0;   // 0..1
    float width = 0.5f;  // the pulse's duty cycle
    float triangleState = 0;

    inline float Next(float frequency);
};

// A state-variable filter in trapezoidal form: stable while its cutoff
// moves every sample. Resonance 0 gives a plain (Q = 0.5) response; towards
// 1 it rings at the cutoff.
struct SvFilter {
    float ic1 = 0, ic2 = 0;
    float low = 0, band = 0, high = 0;  // the last sample's three outputs

    inline void Run(float input, float cutoffHz, float resonance);
    float LowPass(float input, float cutoffHz, float resonance) { Run(input, cutoffHz, resonance); return low; }
    float BandPass(float input, float cutoffHz, float resonance) { Run(input, cutoffHz, resonance); return band; }
    float HighPass(float input, float cutoffHz, float resonance) { Run(input, cutoffHz, resonance); return high; }
};

// White noise in [-1, 1) from a fixed seed (xorshift).
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1) {}
    float Next();
};

// The per-sample work of the oscillator and the filter, inline: the
// synthesizer spends most of its time here.

// The polyBLEP residual that rounds a jump at phase 0 over one sample each side.
inline float PolyBlep(float phase, float step)
{
    if (phase < step) {
        float t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        float t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}


inline float Oscillator::Next(float frequency)
{
    float step = std::min(frequency / kSampleRate, 0.5f);
    float out = 0;
    switch (wave) {
    case Wave::kSaw:
        out = 2 * phase - 1 - PolyBlep(phase, step);
        break;
    case Wave::kPulse: {
        float shifted = phase + (1 - width);
        if (shifted >= 1) shifted -= 1;
        out = (phase < width ? 1.0f : -1.0f) + PolyBlep(phase, step) - PolyBlep(shifted, step);
        break;
    }
    case Wave::kTriangle: {
        // A leaky integral of the band-limited square.
        float shifted = phase + 0.5f;
        if (shifted >= 1) shifted -= 1;
        float square = (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, step) - PolyBlep(shifted, step);
        triangleState = step * 4 * square + (1 - step * 0.05f) * triangleState;
        out = triangleState;
        break;
    }
    case Wave::kSine:
        out = std::sin(kTwoPi * phase);
        break;
    }
    phase += step;
    if (phase >= 1) phase -= 1;
    return out;
}

inline void SvFilter::Run(float input, float cutoffHz, float resonance)
{
    float cutoff = std::clamp(cutoffHz, 10.0f, kSampleRate * 0.45f);
    // tan(x) by its Padé approximant: 3 % low at the clamp, far closer below
    // 10 kHz, and cheap enough to retune every filter on every sample.
    float x = 3.14159265f * cutoff / kSampleRate;
    float g = x * (15 - x * x) / (15 - 6 * x * x);
    float k = 2 - 2 * std::clamp(resonance, 0.0f, 0.98f);
    float a1 = 1 / (1 + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = input - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    low = v2;
    band = v1;
    high = input - k * v1 - v2;
}

/*
 * Small audio helpers used for the show's music. They cover mixing one stereo track into another,
 * turning seconds into frame indices, the pitch of MIDI notes, panning, an ADSR envelope and a
 * xorshift noise source.
 */
#include "synth.h"

#include <algorithm>

void StereoTrack::Mix(const StereoTrack& other, float gain)
{
    // Only frames that both tracks have are mixed; the tail of a longer other is dropped.
    std::size_t n = std::min(Frames(), other.Frames());
    for (std::size_t i = 0; i < n; ++i) {
        left[i] += other.left[i] * gain;
        right[i] += other.right[i] * gain;
    }
}

std::size_t FrameAt(double seconds)
{
    // The small tolerance stops float error from rounding an exact frame count up by one.
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::ceil(seconds * kSampleRate - 1e-6));
}

float NoteFrequency(float midiNote)
{
    // Note 69 gives 440 Hz, and each 12 notes double it, so note 81 gives 880.
    return 440.0f * std::exp2((midiNote - 69) / 12.0f);
}

void PanGains(float pan, float& left, float& right)
{
    // With the cosine on the left and the sine on the right, left² + right² is 1 at every pan.
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * (kTwoPi / 8);
    left = std::cos(angle);
    right = std::sin(angle);
}

float Adsr::Level(float t, float held) const
{
    auto sustained = [&](float at) {
        if (at < attack) return at / attack;
        if (at < attack + decay) return 1 - (1 - sustain) * (at - attack) / decay;
        return sustain;
    };
    if (t < 0) return 0;
    if (t < held) return sustained(t);
    if (t >= held + release) return 0;
    // Released: an exponential-looking fall from wherever the note was.
    float x = 1 - (t - held) / release;
    return sustained(held) * x * x;
}

float Noise::Next()
{
    // A state of zero stays zero, so state has to start nonzero.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits are mapped to [-1, 1).
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1;
}

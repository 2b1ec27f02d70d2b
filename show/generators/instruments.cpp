/*
 * Renders each note or hit sample by sample into a StereoTrack, adding to what is already there
 * from the frame FrameAt(start) onwards. Each call builds its own oscillators, filters and noise
 * sources, so calls do not share state and may be made in any order; filter and phase state
 * carries only from one sample to the next within a call. Noise seeds and start phases come from
 * the start frame, so the output depends on the arguments alone. Length comes from the envelope's
 * Length(held), a fixed duration, or the span from start to end.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>

namespace {

// A noise seed of its own for each hit, so that no two hits sound alike
// and every run sounds the same.
std::uint32_t HitSeed(std::size_t frame, std::uint32_t instrument)
{
    // Unsigned arithmetic wraps modulo 2^32. Each hit passes its own instrument number (10, 20,
    // 21, 30 and so on), which keeps hits from different instruments on the same frame apart.
    return static_cast<std::uint32_t>(frame) * 2654435761u + instrument * 40503u + 1;
}

// A starting phase of its own for each oscillator of a note, so that
// detuned copies do not start in step.
float StartPhase(std::size_t frame, int index)
{
    // Takes 16 bits of the seed and divides them by 65536, so the phase lies in [0, 1). The
    // largest value is 65535/65536.
    return static_cast<float>((HitSeed(frame, static_cast<std::uint32_t>(index)) >> 8) & 0xFFFF) / 65536.0f;
}

float Seconds(std::size_t frames) { return static_cast<float>(frames) / kSampleRate; }

// Rounds up, so a part-frame at the end of the envelope still gets rendered rather than being cut
// off.
std::size_t FrameCount(float seconds) { return static_cast<std::size_t>(std::ceil(seconds * kSampleRate)); }

}  // namespace

void PadNote(StereoTrack& out, double start, float held, float note, float gain, float brightness)
{
    // The last stage is kPadRelease. The header promises the note sounds for held plus
    // kPadRelease, and WritePad relies on that to end the final chord exactly at the end of the
    // music.
    const Adsr envelope{1.2f, 0.8f, 0.75f, kPadRelease};
    std::size_t first = FrameAt(start);
    // Two detuned sawtooths a side, a few cents apart, make the chorus.
    const float detune[4] = {-0.09f, 0.05f, -0.03f, 0.11f};
    Oscillator voices[4];
    // Each detuned copy gets a different starting phase from its own index.
    for (int i = 0; i < 4; ++i) voices[i].phase = StartPhase(first, i);
    SvFilter filters[2];
    float frequencies[4];
    for (int i = 0; i < 4; ++i) frequencies[i] = NoteFrequency(note + detune[i]);
    std::size_t frames = FrameCount(envelope.Length(held));
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        float level = envelope.Level(t, held) * gain;
        // The base cutoff runs from 500 to 2700 Hz with brightness. It is then scaled from 0.6 to
        // 1.0 by the envelope level with gain divided back out; the max guards a zero gain. For
        // example, brightness 0.55 gives 1710 Hz at full level and 1026 Hz at silence, before the
        // ±300 Hz wobble at 0.3 Hz.
        float cutoff = (500 + 2200 * brightness) * (0.6f + 0.4f * level / std::max(gain, 1e-6f)) +
                       300 * std::sin(kTwoPi * 0.3f * t);
        float sides[2];
        for (int side = 0; side < 2; ++side) {
            // The left side mixes voices 0 and 1 and the right side mixes 2 and 3. Halving the sum
            // keeps it near one sawtooth's range.
            float raw = voices[side * 2].Next(frequencies[side * 2]) + voices[side * 2 + 1].Next(frequencies[side * 2 + 1]);
            sides[side] = filters[side].LowPass(raw * 0.5f, cutoff, 0.1f);
        }
        out.Add(first + i, sides[0] * level, sides[1] * level);
    }
}

void BassNote(StereoTrack& out, double start, float held, float note, float gain)
{
    const Adsr envelope{0.004f, 0.25f, 0.55f, 0.06f};
    std::size_t first = FrameAt(start);
    Oscillator saw{Wave::kSaw, StartPhase(first, 0)};
    Oscillator sub{Wave::kPulse, StartPhase(first, 1)};
    SvFilter filter;
    float frequency = NoteFrequency(note);
    std::size_t frames = FrameCount(envelope.Length(held));
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        // The pulse runs at half the frequency, an octave below the sawtooth.
        float raw = 0.7f * saw.Next(frequency) + 0.5f * sub.Next(frequency / 2);
        // The cutoff falls from 1660 Hz towards 160 Hz. At t = 0.25 s it is about 160 +
        // 1500·e^-2.25 ≈ 318 Hz.
        float cutoff = 160 + 1500 * std::exp(-t * 9);
        float sample = filter.LowPass(raw, cutoff, 0.35f) * envelope.Level(t, held) * gain;
        out.Add(first + i, sample, sample);
    }
}

void PluckNote(StereoTrack& out, double start, float held, float note, float gain, float pan)
{
    const Adsr envelope{0.002f, 0.16f, 0.15f, 0.1f};
    std::size_t first = FrameAt(start);
    Oscillator pulse{Wave::kPulse, StartPhase(first, 0), 0.3f};
    Oscillator body{Wave::kTriangle, StartPhase(first, 1)};
    SvFilter filter;
    float frequency = NoteFrequency(note);
    float left, right;
    // The pan gains are computed once and hold for the whole note.
    PanGains(pan, left, right);
    std::size_t frames = FrameCount(envelope.Length(held));
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        float raw = 0.6f * pulse.Next(frequency) + 0.5f * body.Next(frequency);
        float cutoff = 900 + 3600 * std::exp(-t * 16);
        float sample = filter.LowPass(raw, cutoff, 0.2f) * envelope.Level(t, held) * gain;
        out.Add(first + i, sample * left, sample * right);
    }
}

void LeadNote(StereoTrack& out, double start, float held, float note, float gain)
{
    const Adsr envelope{0.03f, 0.3f, 0.7f, 0.25f};
    std::size_t first = FrameAt(start);
    Oscillator a{Wave::kSaw, StartPhase(first, 0)};
    Oscillator b{Wave::kSaw, StartPhase(first, 1)};
    Oscillator c{Wave::kSine, StartPhase(first, 2)};
    SvFilter filter;
    std::size_t frames = FrameCount(envelope.Length(held));
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        // The vibrato comes in once the note has been held a moment.
        float vibrato = 0.18f * std::clamp((t - 0.25f) / 0.4f, 0.0f, 1.0f);
        float frequency = NoteFrequency(note + vibrato * std::sin(kTwoPi * 5.5f * t));
        // The two sawtooths sit 0.35% above and below the pitch. The sine stays on it.
        float raw = 0.5f * a.Next(frequency * 1.0035f) + 0.5f * b.Next(frequency * 0.9965f) + 0.4f * c.Next(frequency);
        float level = envelope.Level(t, held);
        // The cutoff follows the envelope before gain, from 1400 to 3800 Hz, so the tone darkens
        // as the note fades.
        float sample = filter.LowPass(raw, 1400 + 2400 * level, 0.15f) * level * gain;
        out.Add(first + i, sample * 0.95f, sample);
    }
}

void Kick(StereoTrack& out, double start, float gain)
{
    std::size_t first = FrameAt(start);
    Noise noise(HitSeed(first, 10));
    float phase = 0;
    std::size_t frames = FrameCount(0.45f);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        // The pitch starts at 158 Hz and settles towards 48 Hz.
        float frequency = 48 + 110 * std::exp(-t * 30);
        // The phase is accumulated rather than computed as sin(2π·f·t). With f changing every
        // sample, the direct formula would jump in phase.
        phase += frequency / kSampleRate;
        // A 1.5 ms ramp-in keeps the first sample from stepping up from silence.
        float body = std::sin(kTwoPi * phase) * std::exp(-t * 7) * std::min(1.0f, t / 0.0015f);
        float click = noise.Next() * std::exp(-t * 350) * 0.25f;
        // The last 50 ms fade to nothing, so the hit ends without a step.
        float tail = std::min(1.0f, (0.45f - t) / 0.05f);
        // The tanh softly saturates the sum, rounding off peaks above about 1/1.6.
        float sample = std::tanh(1.6f * (body + click)) * tail * gain;
        out.Add(first + i, sample, sample);
    }
}

void Clap(StereoTrack& out, double start, float gain)
{
    std::size_t first = FrameAt(start);
    Noise noises[2] = {Noise(HitSeed(first, 20)), Noise(HitSeed(first, 21))};
    SvFilter filters[2];
    Oscillator tone{Wave::kSine, 0};
    std::size_t frames = FrameCount(0.35f);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        float bursts = 0;
        for (float at : {0.0f, 0.011f, 0.022f})
            if (t >= at) bursts = std::max(bursts, std::exp(-(t - at) * 220));
        float tail = t >= 0.03f ? 0.7f * std::exp(-(t - 0.03f) * 16) : 0;
        // The last 40 ms fade linearly to zero at 0.35 s.
        float level = std::max(bursts, tail) * std::min(1.0f, (0.35f - t) / 0.04f);
        float body = tone.Next(185) * std::exp(-t * 35) * 0.35f;
        float sides[2];
        for (int side = 0; side < 2; ++side)
            sides[side] = (filters[side].BandPass(noises[side].Next(), 1250, 0.35f) * 1.6f + body) * level * gain;
        out.Add(first + i, sides[0], sides[1]);
    }
}

void HiHat(StereoTrack& out, double start, float gain, float decay, float pan)
{
    std::size_t first = FrameAt(start);
    Noise noise(HitSeed(first, 30));
    SvFilter filter;
    float left, right;
    PanGains(pan, left, right);
    // Six decay times long. By then exp(-6) ≈ 0.0025 of the start level remains.
    std::size_t frames = FrameCount(decay * 6);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        // A 0.5 ms ramp-in avoids a step at the first sample.
        float level = std::exp(-t / decay) * std::min(1.0f, t / 0.0005f) * gain;
        float sample = filter.HighPass(noise.Next(), 7000, 0.2f) * level;
        out.Add(first + i, sample * left, sample * right);
    }
}

void Crash(StereoTrack& out, double start, float gain)
{
    const float length = 3.0f;
    std::size_t first = FrameAt(start);
    Noise noises[2] = {Noise(HitSeed(first, 40)), Noise(HitSeed(first, 41))};
    SvFilter highs[2], shimmer[2];
    std::size_t frames = FrameCount(length);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = Seconds(i);
        // The linear (1 - t/length) term reaches zero exactly at 3 s, so the exponential tail is
        // cut off without a step.
        float level = std::exp(-t * 1.4f) * (1 - t / length) * std::min(1.0f, t / 0.001f) * gain;
        float sides[2];
        for (int side = 0; side < 2; ++side) {
            float n = noises[side].Next();
            float bright = highs[side].HighPass(n, 3500, 0.1f);
            float ring = shimmer[side].BandPass(n, 7800, 0.7f);
            sides[side] = (0.8f * bright + 0.6f * ring) * level;
        }
        out.Add(first + i, sides[0], sides[1]);
    }
}

void Drone(StereoTrack& out, double start, double end, float note, float gain)
{
    std::size_t first = FrameAt(start), last = FrameAt(end);
    Oscillator voices[4] = {{Wave::kSaw, 0.0f}, {Wave::kSaw, 0.37f}, {Wave::kSaw, 0.61f}, {Wave::kSine, 0.0f}};
    SvFilter filters[2];
    float frequency = NoteFrequency(note);
    float span = Seconds(last - first);
    // The loop runs from the start frame up to, but not including, the end frame. If end is not
    // after start, nothing is rendered.
    for (std::size_t i = 0; first + i < last; ++i) {
        float t = Seconds(i), p = t / span;
        // Fades in over 1.5 s and out over the last 50 ms.
        float fade = std::min(1.0f, t / 1.5f) * std::min(1.0f, (span - t) / 0.05f);
        // The cutoff sways ±160 Hz at 0.25 Hz and opens by up to 700 Hz, quadratically in the
        // progress p.
        float cutoff = 220 + 160 * std::sin(kTwoPi * 0.25f * t) + 700 * p * p;
        float low = voices[3].Next(frequency / 2) * 0.6f;
        float l = filters[0].LowPass(voices[0].Next(frequency * 0.998f) + 0.5f * voices[2].Next(frequency / 2), cutoff, 0.3f);
        float r = filters[1].LowPass(voices[1].Next(frequency * 1.002f) + 0.5f * voices[2].Next(frequency / 2 * 1.001f), cutoff, 0.3f);
        out.Add(first + i, (l + low) * fade * gain, (r + low) * fade * gain);
    }
}

void NoiseSweep(StereoTrack& out, double start, double end, float gain)
{
    std::size_t first = FrameAt(start), last = FrameAt(end);
    Noise noises[2] = {Noise(HitSeed(first, 50)), Noise(HitSeed(first, 51))};
    SvFilter filters[2];
    float span = Seconds(last - first);
    for (std::size_t i = 0; first + i < last; ++i) {
        float t = Seconds(i), p = t / span;
        // The cutoff is 150·60^(p^1.4), which gives 150 Hz at p = 0 and 9 kHz at p = 1. At p = 0.5
        // it is about 150·60^0.379 ≈ 710 Hz, so most of the rise comes late.
        float cutoff = 150 * std::pow(60.0f, std::pow(p, 1.4f));
        // The level grows as p squared and drops to zero over the last 10 ms.
        float level = p * p * std::min(1.0f, (span - t) / 0.01f) * gain;
        float sides[2];
        for (int side = 0; side < 2; ++side) sides[side] = filters[side].BandPass(noises[side].Next(), cutoff, 0.6f) * level;
        out.Add(first + i, sides[0], sides[1]);
    }
}

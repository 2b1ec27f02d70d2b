// make_show_music OUT_DIR: renders the show's 80-second soundtrack (A minor,
// 120 beats a minute, Am F C G) with the synthesizer of this folder and
// writes it to OUT_DIR/show_music.ogg as Ogg Vorbis. The show's segments cut
// on the times of the arrangement below, so those times are exact:
//
//   0- 8 s  pad chords fading in          48-58 s  breakdown: drone, rising noise
//   8-24 s  kick, off-beat hi-hat, bass   58-68 s  crash, everything back, lead
//  24-36 s  arpeggio, clap on 2 and 4     68-76 s  pad, arpeggio, soft kick
//  36-48 s  everything, lead melody       76-80 s  the last chord rings out
//
// Every run writes the same bytes. Prints nothing but errors.
#include "effects.h"
#include "instruments.h"
#include "ogg_vorbis.h"
#include "synth.h"

#include "common/file_replacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kLength = 80.0;     // seconds, exactly
constexpr double kBeat = 0.5;        // 120 beats a minute
constexpr double kBar = 4 * kBeat;   // four beats
constexpr int kBars = 40;
constexpr float kVorbisQuality = 0.4f;
constexpr float kPeakDb = -1.0f;     // the loudest sample after normalising

// Where the sections begin (seconds).
constexpr double kBeatIn = 8, kArpIn = 24, kLeadIn = 36, kBreakdown = 48, kDrop = 58, kCalm = 68, kOutro = 76;

struct Span {
    double from, to;
    bool Holds(double t) const { return t >= from && t < to; }
};

struct Chord {
    int bass;                 // the root, an octave and a half below middle C
    std::array<int, 3> pad;   // voiced close round middle C
};
// Am F C G.
constexpr Chord kProgression[4] = {{45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};

// Bars where the progression (and the melody) start again from Am: each
// section that brings in something new starts on the tonic.
constexpr int kPhraseStarts[] = {0, 18, 24, 29, 34, 38};

int PhraseBar(int bar)
{
    int start = 0;
    for (int s : kPhraseStarts)
        if (s <= bar) start = s;
    return bar - start;
}

const Chord& ChordOfBar(int bar)
{
    return kProgression[PhraseBar(bar) % 4];
}

double BarStart(int bar) { return bar * kBar; }

// The lead melody over eight bars of the progression: start and length in
// beats from the phrase's first bar, and the note.
struct MelodyNote {
    float beat, beats;
    int note;
};
constexpr MelodyNote kMelody[] = {
    {0, 1, 76}, {1, 1, 72}, {2, 1.5f, 69}, {3.5f, 0.5f, 71},      // Am: E C A B
    {4, 1.5f, 72}, {5.5f, 0.5f, 74}, {6, 2, 72},                  // F:  C D C
    {8, 1, 76}, {9, 1, 79}, {10, 1.5f, 76}, {11.5f, 0.5f, 74},    // C:  E G E D
    {12, 3, 74}, {15, 1, 71},                                     // G:  D B
    {16, 1, 76}, {17, 1, 81}, {18, 1.5f, 79}, {19.5f, 0.5f, 76},  // Am: E A G E
    {20, 1.5f, 77}, {21.5f, 0.5f, 76}, {22, 2, 72},               // F:  F E C
    {24, 1, 76}, {25, 1, 74}, {26, 1.5f, 72}, {27.5f, 0.5f, 71},  // C:  E D C B
    {28, 2, 74}, {30, 2, 71},                                     // G:  D B
};

// The instruments' parts, each on a track of its own for the mix.
struct Parts {
    StereoTrack pad, bass, arp, lead, drums, breakdown;
    std::vector<std::pair<double, float>> kicks;  // time and gain, for the pad's ducking

    explicit Parts(std::size_t frames) : pad(frames), bass(frames), arp(frames), lead(frames), drums(frames), breakdown(frames) {}
};

void WritePad(Parts& parts)
{
    for (int bar = 0; bar < kBars; ++bar) {
        double t = BarStart(bar);
        if (t >= kOutro) break;
        // Darker in the intro and the breakdown, open when the band plays.
        float brightness = t < kBeatIn ? 0.15f + 0.25f * static_cast<float>(t / kBeatIn)
                           : Span{kBreakdown, kDrop}.Holds(t) ? 0.2f
                                                               : 0.55f;
        float gain = Span{kBreakdown, kDrop}.Holds(t) ? 0.6f : 1.0f;
        for (int note : ChordOfBar(bar).pad) PadNote(parts.pad, t, static_cast<float>(kBar) + 0.05f, static_cast<float>(note), gain, brightness);
    }
    // The last chord: Am over a low A, struck at the outro and held so that
    // its release ends exactly at the end of the music, with a high A plucked
    // over it whose echoes trail away.
    float held = static_cast<float>(kLength - kOutro) - kPadRelease;
    for (int note : {45, 57, 60, 64, 69}) PadNote(parts.pad, kOutro, held, static_cast<float>(note), 1.0f, 0.45f);
    PluckNote(parts.arp, kOutro, 0.3f, 81, 1.0f, 0);
}

void WriteBass(Parts& parts)
{
    // Eighths: root, root, octave, root, root, fifth, octave, fifth.
    constexpr int kPattern[8] = {0, 0, 12, 0, 0, 7, 12, 7};
    for (Span span : {Span{kBeatIn, kBreakdown}, Span{kDrop, kCalm}})
        for (int bar = static_cast<int>(span.from / kBar); BarStart(bar) < span.to; ++bar)
            for (int eighth = 0; eighth < 8; ++eighth) {
                float accent = eighth % 4 == 0 ? 1.0f : 0.8f;
                BassNote(parts.bass, BarStart(bar) + eighth * kBeat / 2, static_cast<float>(kBeat / 2 * 0.8),
                         static_cast<float>(ChordOfBar(bar).bass + kPattern[eighth]), accent);
            }
}

void WriteArpeggio(Parts& parts)
{
    // Sixteenths up and down the chord and its octave.
    constexpr int kSteps[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3};
    for (Span span : {Span{kArpIn, kBreakdown}, Span{kDrop, kOutro}})
        for (int bar = static_cast<int>(span.from / kBar); BarStart(bar) < span.to; ++bar) {
            const Chord& chord = ChordOfBar(bar);
            const int tones[4] = {chord.pad[0] + 12, chord.pad[1] + 12, chord.pad[2] + 12, chord.pad[0] + 24};
            for (int step = 0; step < 16; ++step) {
                float accent = step % 4 == 0 ? 1.0f : 0.7f;
                float pan = step % 2 ? 0.35f : -0.35f;
                PluckNote(parts.arp, BarStart(bar) + step * kBeat / 4, static_cast<float>(kBeat / 4 * 0.7),
                          static_cast<float>(tones[kSteps[step]]), accent, pan);
            }
        }
}

void WriteLead(Parts& parts)
{
    for (Span span : {Span{kLeadIn, kBreakdown}, Span{kDrop, kCalm}}) {
        int firstBar = static_cast<int>(span.from / kBar);
        for (int bar = firstBar; BarStart(bar) < span.to; ++bar) {
            int phraseBar = PhraseBar(bar) % 8;
            for (const MelodyNote& m : kMelody) {
                if (m.beat < phraseBar * 4 || m.beat >= phraseBar * 4 + 4) continue;
                double start = BarStart(bar) + (m.beat - phraseBar * 4) * kBeat;
                float held = static_cast<float>(m.beats * kBeat * 0.92);
                // A note may not ring past its section.
                held = std::min(held, static_cast<float>(span.to - start));
                LeadNote(parts.lead, start, held, static_cast<float>(m.note), 1.0f);
            }
        }
    }
}

void WriteDrums(Parts& parts)
{
    struct DrumSpan {
        Span span;
        float kick;        // the kick's gain, 0 = none
        bool hats, claps, ghostHats;
    };
    const DrumSpan spans[] = {
        {{kBeatIn, kArpIn}, 1.0f, true, false, false},
        {{kArpIn, kLeadIn}, 1.0f, true, true, false},
        {{kLeadIn, kBreakdown}, 1.0f, true, true, true},
        {{kDrop, kCalm}, 1.0f, true, true, true},
        {{kCalm, kOutro}, 0.45f, false, false, false},
    };
    for (const DrumSpan& d : spans)
        for (int beat = static_cast<int>(std::lround(d.span.from / kBeat)); beat * kBeat < d.span.to; ++beat) {
            double t = beat * kBeat;
            Kick(parts.drums, t, d.kick);
            parts.kicks.push_back({t, d.kick});
            if (d.hats) HiHat(parts.drums, t + kBeat / 2, 0.32f, 0.045f, 0.2f);
            if (d.claps && beat % 2 == 1) Clap(parts.drums, t, 0.55f);
            if (d.ghostHats)
                for (double at : {kBeat / 4, kBeat * 3 / 4}) HiHat(parts.drums, t + at, 0.12f, 0.02f, -0.3f);
        }
    Crash(parts.drums, kLeadIn, 0.35f);
    Crash(parts.drums, kDrop, 0.6f);
}

void WriteBreakdown(Parts& parts)
{
    Drone(parts.breakdown, kBreakdown, kDrop, 45, 0.5f);
    NoiseSweep(parts.breakdown, kBreakdown, kDrop, 0.7f);
}

// Pulls `track` down just after each kick and lets it swell back, so the pad
// breathes with the beat.
void DuckUnderKicks(StereoTrack& track, const std::vector<std::pair<double, float>>& kicks)
{
    std::vector<float> gain(track.Frames(), 1.0f);
    for (auto [time, strength] : kicks) {
        std::size_t first = FrameAt(time);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.4 * kSampleRate) && first + i < gain.size(); ++i) {
            float t = static_cast<float>(i) / kSampleRate;
            float duck = 0.45f * strength * std::min(1.0f, t / 0.005f) * std::exp(-t / 0.11f);
            gain[first + i] = std::min(gain[first + i], 1 - duck);
        }
    }
    for (std::size_t i = 0; i < gain.size(); ++i) {
        track.left[i] *= gain[i];
        track.right[i] *= gain[i];
    }
}

StereoTrack Render()
{
    const std::size_t frames = FrameAt(kLength);
    Parts parts(frames);
    WritePad(parts);
    WriteBass(parts);
    WriteArpeggio(parts);
    WriteLead(parts);
    WriteDrums(parts);
    WriteBreakdown(parts);

    // The pad fades in over the intro.
    for (std::size_t i = 0; i < FrameAt(kBeatIn); ++i) {
        float fade = static_cast<float>(i) / static_cast<float>(FrameAt(kBeatIn));
        parts.pad.left[i] *= fade;
        parts.pad.right[i] *= fade;
    }
    DuckUnderKicks(parts.pad, parts.kicks);
    PingPongDelay(parts.arp, static_cast<float>(kBeat * 3 / 4), 0.4f, 0.45f);
    PingPongDelay(parts.lead, static_cast<float>(kBeat * 3 / 4), 0.3f, 0.3f);

    StereoTrack mix(frames);
    mix.Mix(parts.pad, 0.24f);
    mix.Mix(parts.bass, 0.32f);
    mix.Mix(parts.arp, 0.32f);
    mix.Mix(parts.lead, 0.3f);
    mix.Mix(parts.drums, 0.55f);
    mix.Mix(parts.breakdown, 0.5f);

    StereoTrack send(frames);
    send.Mix(parts.pad, 0.22f);
    send.Mix(parts.lead, 0.15f);
    send.Mix(parts.arp, 0.1f);
    send.Mix(parts.drums, 0.12f);
    send.Mix(parts.breakdown, 0.2f);
    AddReverb(send, mix, 0.8f, 0.4f, 0.6f);

    // Whatever still rings (echoes, the reverb) dies away over the last
    // second, and the very last sample is silence.
    for (std::size_t i = FrameAt(kLength - 1); i < frames; ++i) {
        float x = static_cast<float>(frames - 1 - i) / static_cast<float>(frames - 1 - FrameAt(kLength - 1));
        mix.left[i] *= x * x;
        mix.right[i] *= x * x;
    }

    // Normalised so that the loudest sample stands at -1 dB.
    float peak = 0;
    for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::abs(mix.left[i]), std::abs(mix.right[i])});
    float scale = std::pow(10.0f, kPeakDb / 20) / std::max(peak, 1e-6f);
    for (std::size_t i = 0; i < frames; ++i) {
        mix.left[i] *= scale;
        mix.right[i] *= scale;
    }
    return mix;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_show_music OUT_DIR\n");
        return 2;
    }
    // The folder first, so that a wrong one fails before any work is done.
    std::error_code ec;
    fs::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "make_show_music: cannot create the folder %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    StereoTrack music = Render();
    std::vector<std::uint8_t> file;
    std::string error;
    if (!EncodeOggVorbis(music, kVorbisQuality, file, error) ||
        !WriteFileReplacing(fs::path(argv[1]) / "show_music.ogg", file, error)) {
        std::fprintf(stderr, "make_show_music: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

#include "effects.h"

#include <array>

namespace {

// Delay lengths in samples at 44.1 kHz: mutually prime, so the echoes of
// the combs do not line up into a flutter.
constexpr std::array<int, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllPassLengths = {556, 441, 341, 225};
// The right side's lines are this much longer, which decorrelates the sides.
constexpr int kStereoSpread = 23;

struct Comb {
    std::vector<float> buffer;
    std::size_t at = 0;
    float store = 0;

    float Run(float input, float feedback, float damping)
    {
        float output = buffer[at];
        store = output * (1 - damping) + store * damping;
        buffer[at] = input + store * feedback;
        if (++at == buffer.size()) at = 0;
        return output;
    }
};

struct AllPass {
    std::vector<float> buffer;
    std::size_t at = 0;

    float Run(float input)
    {
        float delayed = buffer[at];
        buffer[at] = input + delayed * 0.5f;
        if (++at == buffer.size()) at = 0;
        return delayed - input;
    }
};

void ReverbSide(const std::vector<float>& input, std::vector<float>& out, int spread, float room, float damping,
                float gain)
{
    std::vector<Comb> combs;
    for (int length : kCombLengths) combs.push_back({std::vector<float>(static_cast<std::size_t>(length + spread))});
    std::vector<AllPass> allPasses;
    for (int length : kAllPassLengths) allPasses.push_back({std::vector<float>(static_cast<std::size_t>(length + spread))});
    float feedback = 0.7f + 0.28f * room;
    for (std::size_t i = 0; i < input.size() && i < out.size(); ++i) {
        // A small input gain: eight combs near unity feedback add up to a lot.
        float in = input[i] * 0.015f;
        float sum = 0;
        for (Comb& comb : combs) sum += comb.Run(in, feedback, damping);
        for (AllPass& pass : allPasses) sum = pass.Run(sum);
        out[i] += sum * gain;
    }
}

}  // namespace

void PingPongDelay(StereoTrack& track, float seconds, float feedback, float wet)
{
    std::size_t delay = FrameAt(seconds);
    std::vector<float> lineLeft(delay), lineRight(delay);
    for (std::size_t i = 0, at = 0; i < track.Frames(); ++i, at = at + 1 == delay ? 0 : at + 1) {
        float echoLeft = lineLeft[at], echoRight = lineRight[at];
        // Each side's echo goes into the other side's line.
        lineLeft[at] = track.left[i] * 0.5f + track.right[i] * 0.5f + echoRight * feedback;
        lineRight[at] = echoLeft * feedback;
        track.left[i] += echoLeft * wet;
        track.right[i] += echoRight * wet;
    }
}

void AddReverb(const StereoTrack& input, StereoTrack& out, float room, float damping, float gain)
{
    ReverbSide(input.left, out.left, 0, room, damping, gain);
    ReverbSide(input.right, out.right, kStereoSpread, room, damping, gain);
}

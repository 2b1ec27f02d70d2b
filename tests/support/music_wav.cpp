/*
 * Writes indexed WAV files and reads output samples back. It maps each stereo frame to the file
 * frame it encodes and measures how long a run of such frames continues in order.
 */
#include "support/music_wav.h"

#include "common/byte_writer.h"

#include <cstring>

std::vector<std::uint8_t> IndexedWav(std::int64_t frames, int rate)
{
    std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 4);
    ByteWriter out;
    out.bytes.reserve(44 + dataBytes);
    // The header is 44 bytes. The RIFF size counts everything after the first 8 bytes, hence 36
    // plus the data.
    out.WriteText("RIFF");
    out.Write(36 + dataBytes);
    out.WriteText("WAVEfmt ");
    out.Write<std::uint32_t>(16);
    out.Write<std::uint16_t>(1);  // PCM
    out.Write<std::uint16_t>(2);
    out.Write(static_cast<std::uint32_t>(rate));
    out.Write(static_cast<std::uint32_t>(rate) * 4);
    out.Write<std::uint16_t>(4);
    out.Write<std::uint16_t>(16);
    out.WriteText("data");
    out.Write(dataBytes);
    for (std::int64_t i = 0; i < frames; ++i) {
        // Frame 29999 writes left 30000 and right 1; frame 30001 writes left 2 and right 2.
        out.Write(static_cast<std::uint16_t>(1 + i % 30000));
        out.Write(static_cast<std::uint16_t>(1 + i / 30000));
    }
    return std::move(out.bytes);
}

std::optional<std::int64_t> WavFrameIndex(std::int16_t left, std::int16_t right)
{
    if (left < 1 || left > 30000 || right < 1) return std::nullopt;
    // The reverse mapping: left 2 and right 2 give 1 x 30000 + 1 = 30001.
    return static_cast<std::int64_t>(right - 1) * 30000 + (left - 1);
}

std::vector<std::int16_t> Samples(const std::string& bytes)
{
    // A trailing partial frame of fewer than 4 bytes is dropped. The bytes are copied in host byte
    // order.
    std::vector<std::int16_t> samples(bytes.size() / 4 * 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::optional<std::size_t> FirstSoundFrame(std::span<const std::int16_t> samples)
{
    for (std::size_t f = 0; f + 1 < samples.size(); f += 2)
        if (samples[f] != 0 || samples[f + 1] != 0) return f / 2;
    return std::nullopt;
}

std::size_t ConsecutiveFrames(std::span<const std::int16_t> samples, std::size_t start)
{
    auto first = WavFrameIndex(samples[start * 2], samples[start * 2 + 1]);
    if (!first) return 0;
    std::size_t n = 1;
    // Stops at the end of the samples or at the first frame whose index is not the previous index
    // plus one. A start frame that is silent or not indexed gives 0.
    while ((start + n) * 2 + 1 < samples.size()) {
        auto index = WavFrameIndex(samples[(start + n) * 2], samples[(start + n) * 2 + 1]);
        if (!index || *index != *first + static_cast<std::int64_t>(n)) break;
        ++n;
    }
    return n;
}

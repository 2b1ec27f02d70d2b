// WAV files for the music tests whose samples say where they are: stereo
// frame i holds left = 1 + i % 30000 and right = 1 + i / 30000, so any
// frame found in an output tells which frame of the file it came from, and
// no frame of the file is silent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A 16-bit stereo PCM WAV of `frames` indexed frames at `rate` Hz.
std::vector<std::uint8_t> IndexedWav(std::int64_t frames, int rate = 44100);

// The file frame that an output frame came from, or nullopt for silence
// and anything that is not an indexed frame.
std::optional<std::int64_t> WavFrameIndex(std::int16_t left, std::int16_t right);

// Interleaved 16-bit stereo samples from raw little-endian bytes.
std::vector<std::int16_t> Samples(const std::string& bytes);

// The first output frame that is not silent, or nullopt.
std::optional<std::size_t> FirstSoundFrame(std::span<const std::int16_t> samples);

// How many frames from `start` on continue the file's index one by one.
std::size_t ConsecutiveFrames(std::span<const std::int16_t> samples, std::size_t start);

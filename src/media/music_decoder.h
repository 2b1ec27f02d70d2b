// The show's music decoded for a recording: 16-bit stereo PCM at 44100 Hz,
// read in pieces as the video grows. The real-time mixer cannot feed a
// recording that runs faster or slower than real time, so the recorder
// decodes the file itself with libavformat/libavcodec. Part of the record
// module (src/modules/), which alone links FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr int kMusicPcmRate = 44100;

struct MusicDecoderParts;  // the FFmpeg objects; see music_decoder.cpp
struct MusicDecoderPartsDeleter {
    void operator()(MusicDecoderParts* parts) const;
};

// One open music file. Samples are interleaved left/right pairs ("frames").
struct MusicDecoder {
    std::unique_ptr<MusicDecoderParts, MusicDecoderPartsDeleter> parts;
    std::vector<std::int16_t> pending;  // decoded frames not yet handed out
    std::size_t pendingStart = 0;       // first unread sample in `pending`
    std::int64_t skipFrames = 0;        // > 0: frames still to drop; < 0: silence still to give
    bool ended = false;                 // the file has no more audio
};

// Opens the music file at `path` so that its first frame read is the
// music at `offsetSeconds` (negative: that much silence comes first).
// Returns false with `error` set when the file is missing or holds no
// decodable audio. Only the local file is read: no other protocol.
bool OpenMusicDecoder(const std::string& path, double offsetSeconds, MusicDecoder& decoder, std::string& error);

// Fills `out` (interleaved stereo, so an even number of samples) with the
// next frames of the music; silence after its end or when nothing is open.
void ReadMusicFrames(MusicDecoder& decoder, std::span<std::int16_t> out);

// Closes the file; the decoder then gives silence.
void CloseMusicDecoder(MusicDecoder& decoder);

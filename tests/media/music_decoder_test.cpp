// The music as a recording reads it: decoded to 16-bit stereo at 44.1 kHz,
// shifted by the start offset, read in pieces of any size, silence after
// its end, and clear errors for files that hold no music.
#include "media/music_decoder.h"
#include "support/music_wav.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Reads `frames` frames in pieces of `piece` frames.
std::vector<std::int16_t> ReadInPieces(MusicDecoder& decoder, std::size_t frames, std::size_t piece)
{
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t at = 0; at < frames; at += piece) {
        std::size_t n = std::min(piece, frames - at);
        ReadMusicFrames(decoder, std::span(out.data() + at * 2, n * 2));
    }
    return out;
}

TEST(MusicDecoder, StartsAtTheOffsetAndIsSilentAfterTheEnd)
{
    TempDir show;
    show.Write("tune.wav", IndexedWav(2 * 44100));
    std::string path = (show.Path() / "tune.wav").string();
    struct Case {
        double offset;
        std::size_t piece;
        std::size_t silenceFirst;   // frames of silence before the music
        std::int64_t firstFrame;    // the file frame heard first
    };
    for (Case c : {Case{0.0, 1764, 0, 0}, Case{1.5, 1000, 0, 66150}, Case{-0.25, 777, 11025, 0},
                   Case{0.5, 44100 * 3, 0, 22050}}) {
        SCOPED_TRACE(c.offset);
        MusicDecoder decoder;
        std::string error;
        ASSERT_TRUE(OpenMusicDecoder(path, c.offset, decoder, error)) << error;
        std::size_t heard = static_cast<std::size_t>(2 * 44100 - c.firstFrame);
        std::vector<std::int16_t> out = ReadInPieces(decoder, c.silenceFirst + heard + 5000, c.piece);
        EXPECT_EQ(FirstSoundFrame(out), c.silenceFirst);
        EXPECT_EQ(WavFrameIndex(out[c.silenceFirst * 2], out[c.silenceFirst * 2 + 1]), c.firstFrame);
        EXPECT_EQ(ConsecutiveFrames(out, c.silenceFirst), heard);
        // Then silence, as long as anyone reads.
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>((c.silenceFirst + heard) * 2), out.end(),
                                [](std::int16_t s) { return s == 0; }));
    }
}

TEST(MusicDecoder, OtherRatesAndLayoutsAreConverted)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir show;
    // One second of a 440 Hz tone, mono at 22050 Hz, as Ogg Vorbis.
    std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 -ac 1 '" +
                          (show.Path() / "tone.ogg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    MusicDecoder decoder;
    std::string error;
    ASSERT_TRUE(OpenMusicDecoder((show.Path() / "tone.ogg").string(), 0.0, decoder, error)) << error;
    std::vector<std::int16_t> out = ReadInPieces(decoder, 2 * 44100, 4096);
    // One second at 44100 Hz, both channels the same tone, then silence.
    std::size_t lastSound = 0;
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
        EXPECT_EQ(out[f * 2], out[f * 2 + 1]) << f;
        if (out[f * 2] != 0) lastSound = f;
    }
    EXPECT_NEAR(static_cast<double>(lastSound), 44100.0, 100.0);
}

TEST(MusicDecoder, FilesWithoutMusicAreErrors)
{
    TempDir show;
    show.Write("text.wav", "this is not a sound file");
    show.Write("empty.ogg", "");
    for (const char* name : {"missing.ogg", "text.wav", "empty.ogg"}) {
        SCOPED_TRACE(name);
        MusicDecoder decoder;
        std::string error;
        std::string path = (show.Path() / name).string();
        EXPECT_FALSE(OpenMusicDecoder(path, 0.0, decoder, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // A decoder that failed to open gives silence.
        std::vector<std::int16_t> out(200, 7);
        ReadMusicFrames(decoder, out);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
    }
}

}  // namespace

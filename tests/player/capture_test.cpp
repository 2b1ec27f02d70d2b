// The recording's parts that need no show: its options, the encoders it
// offers and opens, the progress lines, and a capture that was never set up.
#include "player/recording.h"
#include "player/recording_encoders.h"
#include "player/recording_progress.h"
#include "player/options.h"
#include "player/run.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdio>

namespace {

// --record-seconds takes a whole number above zero. Zero, a negative value, a fraction or a
// missing value fail, with an error that names the option. --record-music leaves the seconds at 0.
TEST(RecordingOptions, SecondsAndMusic)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int seconds;
        bool music;
    };
    for (const Case& c : {Case{{"--record-seconds", "2"}, true, 2, false},
                          Case{{"--record-music", "--record", "x.avi"}, true, 0, true},
                          Case{{"--record-seconds", "0"}, false, 0, false},
                          Case{{"--record-seconds", "-3"}, false, 0, false},
                          Case{{"--record-seconds", "1.5"}, false, 0, false},
                          Case{{"--record-seconds"}, false, 0, false}}) {
        // Five of the six cases start with --record-seconds, so the trace only tells the music
        // case apart.
        SCOPED_TRACE(c.args.front());
        // Fresh options for each case, so values from an earlier case cannot pass.
        PlayOptions options;
        std::string error;
        EXPECT_EQ(ParsePlayOptions(c.args, options, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("--record-seconds"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(options.recordSeconds, c.seconds);
        EXPECT_EQ(options.recordMusic, c.music);
    }
}

TEST(CaptureEncoders, OfferedEncodersOpenAndFitInAnAvi)
{
    // The encoders offered for recording; the lambda below checks whether one is listed by its
    // exact name.
    std::vector<CaptureEncoderInfo> encoders = ListCaptureEncoders();
    auto offered = [&](const char* name) {
        return std::any_of(encoders.begin(), encoders.end(), [&](const auto& e) { return e.name == name; });
    };
    for (const char* name : {"mjpeg", "mpeg4", "ffv1", "huffyuv", "rawvideo"}) EXPECT_TRUE(offered(name)) << name;
    // libx264 is required only when the linked libavcodec has it.
    if (avcodec_find_encoder_by_name("libx264")) {
        EXPECT_TRUE(offered("libx264"));
    }
    // Audio encoders and video that an AVI file does not hold are not offered.
    EXPECT_FALSE(offered("pcm_s16le"));
    EXPECT_FALSE(offered("gif"));

    // An encoder opens as the recording needs it: 640 x 480 at 25 frames per
    // second, every frame a key frame, no B-frames.
    std::string error;
    RecordVideoFormat format;
    RecordVideoFailure failure = RecordVideoFailure::None;
    // Resets format to the defaults before each open, so a size written back by an earlier call is
    // not reused. The container defaults to AVI.
    auto open = [&](const char* name, RecordContainer container = RecordContainer::Avi) {
        format = RecordVideoFormat{};
        return OpenCaptureEncoder(name, container, format, failure, error);
    };
    // The default AVI encoder is lossy: the checks below expect 4:2:0 full-range pictures.
    AVCodecContext* encoder = open(DefaultVideoEncoder(RecordContainer::Avi));
    ASSERT_NE(encoder, nullptr) << error;
    EXPECT_EQ(encoder->width, 640);
    EXPECT_EQ(encoder->height, 480);
    EXPECT_EQ(encoder->time_base.num, 1);
    EXPECT_EQ(encoder->time_base.den, 25);
    // A group of one picture means each frame is a key frame.
    EXPECT_EQ(encoder->gop_size, 1);
    EXPECT_EQ(encoder->max_b_frames, 0);
    // Lossy codecs get 4:2:0, which every player reads; lossless ones keep the colours.
    EXPECT_EQ(encoder->pix_fmt, AV_PIX_FMT_YUVJ420P);
    avcodec_free_context(&encoder);
    encoder = open("ffv1");
    ASSERT_NE(encoder, nullptr) << error;
    // ffv1 is lossless, so its pictures must not be squeezed to 4:2:0.
    EXPECT_NE(encoder->pix_fmt, AV_PIX_FMT_YUV420P);
    avcodec_free_context(&encoder);

    // A codec's name finds its encoder.
    if (avcodec_find_encoder_by_name("libx264")) {
        // "h264" is a codec name, not an encoder name; the open resolves it to the libx264
        // encoder.
        encoder = open("h264");
        ASSERT_NE(encoder, nullptr) << error;
        EXPECT_STREQ(encoder->codec->name, "libx264");
        avcodec_free_context(&encoder);
    }

    struct Failure {
        const char* name;
        RecordContainer container;
        RecordVideoFailure failure;
        const char* says;
    };
    // Unknown names and audio encoders fail as Encoder, with no video encoder found. Video
    // encoders the container cannot hold fail as Container. Each failure has its exact message.
    for (Failure f :
         {Failure{"no-such-codec", RecordContainer::Avi, RecordVideoFailure::Encoder,
                  "no video encoder named no-such-codec"},
          Failure{"pcm_s16le", RecordContainer::Avi, RecordVideoFailure::Encoder, "no video encoder named pcm_s16le"},
          Failure{"gif", RecordContainer::Avi, RecordVideoFailure::Container, "an AVI file cannot hold gif video"},
          Failure{"mjpeg", RecordContainer::Webm, RecordVideoFailure::Container,
                  "a WebM file (VP8, VP9 or AV1 only) cannot hold mjpeg video"}}) {
        SCOPED_TRACE(f.name);
        // Cleared so each case's message is checked on its own.
        error.clear();
        EXPECT_EQ(open(f.name, f.container), nullptr);
        EXPECT_EQ(failure, f.failure);
        EXPECT_EQ(error, f.says);
    }

    // Outside an AVI: a key frame every two seconds, and 4:2:0 pictures of
    // even sides only.
    if (avcodec_find_encoder_by_name("libx264")) {
        // 641 x 361 at 60 frames/s. The odd sides are cut to the even 640 x 360 and written back
        // into format, and a key frame every two seconds is 2 x 60 = 120 frames.
        format = RecordVideoFormat{641, 361, 60};
        encoder = OpenCaptureEncoder("libx264", RecordContainer::Mp4, format, failure, error);
        ASSERT_NE(encoder, nullptr) << error;
        EXPECT_EQ(format.width, 640);
        EXPECT_EQ(format.height, 360);
        EXPECT_EQ(encoder->gop_size, 120);
        EXPECT_EQ(encoder->pix_fmt, AV_PIX_FMT_YUV420P);
        avcodec_free_context(&encoder);
    }
}

// Flushes so every buffered byte reaches the file, then rewinds to read from the start. It returns
// the whole contents up to EOF.
std::string ReadBack(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(CaptureProgress, PlainOutputReportsEachQuarterAndTheEnd)
{
    // Worked line: 125 frames in 5.0 s is 25.0 frames/s. 375 frames remain, and at that rate 375 /
    // 25 = 15 s left.
    EXPECT_EQ(CaptureProgressLine("out.avi", 125, 500, 25, 5.0),
              "recording out.avi (25 frames/s): 125/500 frames, 5.0 s, 25.0 frames/s, 15 s left");

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CaptureProgress progress;
    // 50 frames at 25 frames/s, written to a temporary file so the lines can be read back.
    StartCaptureProgress(progress, out, "out.avi", 50, 25);
    for (int written = 1; written <= 50; ++written) ShowCaptureProgress(progress, written);
    FinishCaptureProgress(progress, 50);
    FinishCaptureProgress(progress, 50);  // once only
    std::string text = ReadBack(out);
    std::fclose(out);
    std::vector<std::string> lines;
    // Splits on newlines; text after the last newline, if any, is dropped.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 4u) << text;
    // The first frame at or past each quarter: 13 (12.5), 25, 38 (37.5).
    EXPECT_EQ(lines[0].rfind("recording out.avi (25 frames/s): 13/50 frames, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("recording out.avi (25 frames/s): 25/50 frames, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("recording out.avi (25 frames/s): 38/50 frames, ", 0), 0u) << lines[2];
    // 50 frames at 25 frames/s is 2.00 s of video.
    EXPECT_EQ(lines[3].rfind("recorded out.avi: 50 frames (2.00 s of video) in ", 0), 0u) << lines[3];
}

TEST(Capture, WithoutASetUpNothingIsRecorded)
{
    // A clean run state; closing a capture that was never started must do nothing.
    ResetRun();
    CaptureClose();
    // PNG frames only: no video was asked for, every frame goes on.
    CaptureStart();
    EXPECT_TRUE(CaptureFrame());
    CaptureClose();
    // A second close after the first must also do nothing.
    CaptureClose();
    // Nothing in this sequence may mark the player's output as failed.
    EXPECT_FALSE(gRun.player.outputFailed);
    ResetRun();
}

}  // namespace

// Recording with the real player, headless: the video file read back with
// libavformat/libavcodec. Frame counts and limits, pictures against the PNG
// frames of the same run, the music stream, failures and interruptions.
#include "capture_length.h"
#include "support/log_capture.h"
#include "support/music_wav.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a show name can be appended directly, as in kExamples + "minute".
const std::string kExamples = std::string(MIRAVELD_SOURCE_DIR) + "/examples/";

// Wraps a path in single quotes for the command strings built below.
std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// What a video file holds, as a player reads it.
struct VideoFile {
    // Stays false when the file cannot be opened or its streams cannot be probed, and every other
    // field then keeps its default.
    bool opened = false;
    std::string codec;
    int width = 0, height = 0;
    // Taken from the stream's r_frame_rate, so a 25 frames/s recording reads as 25/1.
    AVRational frameRate{0, 1};
    std::int64_t headerFrames = 0;  // the frame count the file's header gives
    std::string title;
    int videoPackets = 0;
    // Starts true and is ANDed with each video packet's key flag, so it stays true for a file with
    // no video packets.
    bool everyPacketKey = true;
    std::map<int, std::vector<std::uint8_t>> pictures;  // decoded frames asked for, RGB, top row first
    bool hasAudio = false;
    std::string audioCodec;
    int sampleRate = 0, channels = 0;
    std::vector<std::int16_t> audio;  // interleaved (PCM)
    double videoEnd = 0, audioEnd = 0;  // seconds: the end of each stream's last packet
};

// Opens the file, reads its stream parameters, then walks every packet once. For both streams it
// keeps the latest end time; it appends audio packet bytes as 16-bit values without decoding and
// counts video packets. Video packets are decoded only when decode is non-empty, and only output
// frames whose index, counted from 0, is in decode are converted to RGB. For example, decode {100,
// 101} keeps the 101st and 102nd decoded pictures under keys 100 and 101.
VideoFile ReadVideo(const fs::path& path, const std::set<int>& decode = {})
{
    VideoFile video;
    // The decoders' notes on what they read are no test's business.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return video;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return video;
    }
    video.opened = true;
    // Either index is negative when the file has no such stream. A negative index matches no
    // packet's stream_index, so that stream is then ignored in the packet loop.
    int videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (videoIndex >= 0) {
        AVStream* stream = input->streams[videoIndex];
        video.codec = avcodec_get_name(stream->codecpar->codec_id);
        video.width = stream->codecpar->width;
        video.height = stream->codecpar->height;
        video.frameRate = stream->r_frame_rate;
        // The frame count the container's header records, read before any packet; the tests
        // compare it with the packets actually counted.
        video.headerFrames = stream->nb_frames;
        if (AVDictionaryEntry* title = av_dict_get(stream->metadata, "title", nullptr, 0)) video.title = title->value;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, stream->codecpar);
        // The decoder is opened whenever a video stream exists, but it is fed only when frames are
        // asked for.
        avcodec_open2(decoder, codec, nullptr);
    }
    if (audioIndex >= 0) {
        AVCodecParameters* audio = input->streams[audioIndex]->codecpar;
        video.hasAudio = true;
        video.audioCodec = avcodec_get_name(audio->codec_id);
        video.sampleRate = audio->sample_rate;
        // The channel count comes from the channel layout; the tests expect stereo.
        video.channels = audio->ch_layout.nb_channels;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int decoded = 0;
    while (av_read_frame(input, packet) >= 0) {
        const int index = packet->stream_index;
        if (index == audioIndex || index == videoIndex) {
            // The end of a packet in seconds is (pts + duration) × time base. At a 1/25 time base,
            // a last packet with pts 49 and duration 1 ends at 50 × 0.04 = 2.0 s. The maximum is
            // kept because packets need not arrive in pts order.
            const double end = static_cast<double>(packet->pts + packet->duration) * av_q2d(input->streams[index]->time_base);
            double& streamEnd = index == audioIndex ? video.audioEnd : video.videoEnd;
            streamEnd = std::max(streamEnd, end);
        }
        if (packet->stream_index == audioIndex) {
            const auto* samples = reinterpret_cast<const std::int16_t*>(packet->data);
            // Appends packet->size / 2 16-bit values; with stereo 16-bit PCM each frame of sound
            // takes four bytes, so two values.
            video.audio.insert(video.audio.end(), samples, samples + packet->size / 2);
        } else if (packet->stream_index == videoIndex) {
            ++video.videoPackets;
            // A single packet without the key flag makes this false for the rest of the file.
            video.everyPacketKey = video.everyPacketKey && (packet->flags & AV_PKT_FLAG_KEY);
            if (!decode.empty() && avcodec_send_packet(decoder, packet) >= 0) {
                while (avcodec_receive_frame(decoder, frame) >= 0) {
                    // decoded counts every frame the decoder returns, whether asked for or not, so
                    // the keys in decode are positions in the decoder's output.
                    if (decode.count(decoded)) {
                        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width) * frame->height * 3);
                        // The size is the same in and out: the scaler only converts the decoder's
                        // pixel format to packed RGB24, with point sampling. A context is made and
                        // freed for each picture.
                        SwsContext* toRgb =
                            sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                                           nullptr);
                        std::uint8_t* planes[1] = {rgb.data()};
                        // Rows are packed at width × 3 bytes with no padding, the same layout
                        // ReadPng returns, so the two buffers compare byte for byte.
                        int strides[1] = {frame->width * 3};
                        sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
                        sws_freeContext(toRgb);
                        video.pictures[decoded] = std::move(rgb);
                    }
                    ++decoded;
                }
            }
        }
        // Each packet is released before the next read reuses it.
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return video;
}

// An RGB PNG, top row first; empty when it cannot be read.
std::vector<std::uint8_t> ReadPng(const fs::path& path, int& width, int& height)
{
    // Uses libpng's simplified API: the version field must be set before reading, and asking for
    // PNG_FORMAT_RGB converts any source format to 8-bit RGB. PNG_IMAGE_SIZE, with the row stride
    // of 0 passed below, sizes a packed buffer. width and height are set only when the read
    // succeeds.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

TEST(Recording, FullRunHoldsFiveHundredKeyFramesOverAnExistingFile)
{
    TempDir work;
    // A longer file of something else is replaced, not patched.
    work.Write("show.avi", std::string(3 << 20, 'x'));
    // The player runs in work, so the relative name show.avi is written there, over the 3 MiB
    // file.
    RunResult r = RunMiraveld("--headless --record show.avi " + Quote(kExamples + "minute"), work.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    VideoFile video = ReadVideo(work.Path() / "show.avi");
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.codec, "mjpeg");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_EQ(video.frameRate.num, 25);
    EXPECT_EQ(video.frameRate.den, 1);
    // 500 packets at 25 frames/s make the 20 s that the final message reports.
    EXPECT_EQ(video.videoPackets, 500);
    EXPECT_EQ(video.headerFrames, 500);
    EXPECT_TRUE(video.everyPacketKey);
    EXPECT_EQ(video.title, "Technology Demo by gRELTOVa...");
    EXPECT_FALSE(video.hasAudio);
    // Progress: standard error is no terminal here, so a line per quarter.
    std::string path = (work.Path() / "show.avi").string();
    // Each line reports a quarter of the 500 frames: 125, 250 and 375.
    for (const char* part : {" (25 frames/s): 125/500 frames, ", " (25 frames/s): 250/500 frames, ",
                             " (25 frames/s): 375/500 frames, "})
        EXPECT_NE(r.err.find("recording " + path + part), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("recorded " + path + ": 500 frames (20.00 s of video) in "), std::string::npos) << r.err;
}

TEST(Recording, StopsAtTheShowsEndOrAfterTheSecondsAskedFor)
{
    TempDir noDialog;
    // A show that lasts 60 s (6000 hundredths) and has no Dialog() call in its .init.
    noDialog.Write("script.txt", ".init\nCreateWin(\"no dialog\")\n.code\n0;6000;Clear()\n.end\n");
    struct Case {
        std::string show;
        std::string options;
        int frames;
    };
    // When the seconds asked for come first, the count is seconds × 25: 2 s gives 50, 21 s gives
    // 525 and 1 s gives 25. For clear, a 30 s limit gives the same count as no limit, so that show
    // ends before the limit.
    for (const Case& c : {Case{kExamples + "clear", "", CaptureLength(1000)},
                          Case{kExamples + "wind", "", 500},  // Wind does not move a recording
                          Case{kExamples + "minute", "--record-seconds 2", 50},
                          Case{kExamples + "minute", "--record-seconds 21", 525},
                          Case{kExamples + "clear", "--record-seconds 30", CaptureLength(1000)},
                          Case{noDialog.Path().string(), "--record-seconds 1", 25}}) {
        SCOPED_TRACE(c.show + " " + c.options);
        TempDir work;
        // rawvideo is used for every case, since only the frame counts are checked.
        RunResult r = RunMiraveld("--headless --record out.avi --codec rawvideo " + c.options + " " + Quote(c.show),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        VideoFile video = ReadVideo(work.Path() / "out.avi");
        EXPECT_EQ(video.videoPackets, c.frames);
        // The header's frame count must agree with the packets, so the header holds the final
        // count.
        EXPECT_EQ(video.headerFrames, c.frames);
    }
}

TEST(Recording, FramesAreThePicturesOfThePngFramesOfTheSameRun)
{
    struct Case {
        const char* codec;
        const char* mode;
        double tolerance;  // mean absolute difference per channel
    };
    // --record records the whole window, whatever its size.
    for (Case c : {Case{"ffv1", "640x480x32", 0.0}, Case{"mjpeg", "640x480x32", 3.0},
                   Case{"huffyuv", "800x600x32", 0.0}}) {
        SCOPED_TRACE(c.codec);
        TempDir work;
        // One run writes both the video (7 s, 175 frames) and PNGs of frames 100 and 101, so both
        // come from the same rendering.
        RunResult r = RunMiraveld(std::string("--headless --mode ") + c.mode + " --record out.avi --codec " + c.codec +
                                      " --record-seconds 7 --frames 100-101 --png-dir frames " +
                                      Quote(kExamples + "pictures"),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        VideoFile video = ReadVideo(work.Path() / "out.avi", {100, 101});
        EXPECT_EQ(video.videoPackets, 175);
        for (int frame : {100, 101}) {
            int width = 0, height = 0;
            std::vector<std::uint8_t> png =
                ReadPng(work.Path() / "frames" / ("frame-00" + std::to_string(frame) + ".png"), width, height);
            ASSERT_FALSE(png.empty());
            const std::vector<std::uint8_t>& expected = png;
            // Equal sizes mean equal width and height, since both are packed RGB at three bytes a
            // pixel.
            ASSERT_EQ(video.pictures[frame].size(), expected.size());
            double difference = 0.0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                difference += std::abs(int(video.pictures[frame][i]) - int(expected[i]));
            // The mean absolute difference over every byte: the sum divided by width × height × 3.
            EXPECT_LE(difference / static_cast<double>(expected.size()), c.tolerance) << frame;
            // Not a black frame that any picture would match.
            EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](std::uint8_t v) { return v > 40; }), 10000);
        }
    }
}

TEST(Recording, MusicIsTheSoundOfTheVideoAlignedWithIt)
{
    TempDir show;
    // A WAV of 3 × 44100 frames from IndexedWav; its samples are what WavFrameIndex maps back to a
    // frame of the tune below.
    show.Write("tune.wav", IndexedWav(3 * 44100));
    struct Case {
        const char* wind;
        std::size_t silenceFirst;   // frames of silence before the music
        std::int64_t firstFrame;    // the music frame at that point
    };
    // At video time t the sound is the music at t + position / 88200 - start.
    for (Case c : {Case{"Wind(0)", 0, 0}, Case{"Wind(150)", 0, 0}, Case{"Wind(100, 0)", 44100, 0},
                   Case{"Wind(0, 44100)", 0, 22050}}) {
        SCOPED_TRACE(c.wind);
        // The script is rewritten for each case in the same show folder, and only the Wind line
        // changes.
        show.Write("script.txt", std::string(".init\nCreateWin(\"music\")\nMusic(\"Tune.wav\")\n") + c.wind +
                                     "\n.code\n0;6000;Clear()\n.end\n");
        TempDir work;
        RunResult r = RunMiraveld("--headless --record out.avi --record-seconds 2 --record-music " +
                                      Quote(show.Path()),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        VideoFile video = ReadVideo(work.Path() / "out.avi");
        EXPECT_EQ(video.videoPackets, 50);
        ASSERT_TRUE(video.hasAudio);
        EXPECT_EQ(video.audioCodec, "pcm_s16le");
        EXPECT_EQ(video.sampleRate, 44100);
        EXPECT_EQ(video.channels, 2);
        // 2 s × 44100 frames × 2 channels gives 176400 values.
        ASSERT_EQ(video.audio.size(), 2u * 88200);
        EXPECT_EQ(FirstSoundFrame(video.audio), c.silenceFirst);
        // With Wind(0, 44100) the position term is 44100 / 88200 = 0.5 s, so the first sound is
        // music frame 0.5 × 44100 = 22050. With Wind(100, 0) the first 44100 frames (1 s) are
        // silent, and the sound then begins at music frame 0.
        EXPECT_EQ(WavFrameIndex(video.audio[c.silenceFirst * 2], video.audio[c.silenceFirst * 2 + 1]), c.firstFrame);
        // From the first sound to the end, each frame follows the previous one in the tune: 88200
        // frames minus the silence.
        EXPECT_EQ(ConsecutiveFrames(video.audio, c.silenceFirst), 88200 - c.silenceFirst);
    }

    // A show without music has nothing to record.
    TempDir work;
    RunResult r = RunMiraveld("--headless --record out.avi --record-music " + Quote(kExamples + "clear"),
                              work.Path().string());
    // Exit 1, rather than a recording without sound.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--record-music: the show has no music"), std::string::npos) << r.err;
}

TEST(Recording, StartAtRecordsFromItsFrameWithTheMusicFromThere)
{
    TempDir show;
    show.Write("tune.wav", IndexedWav(4 * 44100));
    // With Wind(50) and --start-at 2 at 25 frames/s, the recording begins at frame 50.
    show.Write("script.txt",
               ".init\nCreateWin(\"music\")\nMusic(\"tune.wav\")\nWind(50)\n.code\n0;6000;Clear()\n.end\n");
    TempDir work;
    RunResult r = RunMiraveld("--headless --record out.avi --codec ffv1 --record-seconds 1 --record-music "
                              "--start-at 2 " + Quote(show.Path()),
                              work.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    VideoFile video = ReadVideo(work.Path() / "out.avi");
    // --record-seconds counts from frame 50; the sound is the music from the
    // time of frame 50 on (Wind moves the music with the clock's start).
    EXPECT_EQ(video.videoPackets, 25);
    ASSERT_TRUE(video.hasAudio);
    // 1 s of stereo sound: 44100 frames of two values each.
    ASSERT_EQ(video.audio.size(), 2u * 44100);
    EXPECT_EQ(FirstSoundFrame(video.audio), 0u);
    auto first = WavFrameIndex(video.audio[0], video.audio[1]);
    ASSERT_TRUE(first);
    // Frame 50 is at 2 s, so the first sound is the music at 2 × 44100, within one frame.
    EXPECT_NEAR(static_cast<double>(*first), 2 * 44100, 1);
    EXPECT_EQ(ConsecutiveFrames(video.audio, 0), 44100u);
}

TEST(Recording, MusicOfTheExampleShowLastsAsLongAsItsPictures)
{
    // The music example: a mono 11025 Hz tune, converted for the recording.
    TempDir work;
    RunResult r = RunMiraveld("--headless --record out.avi --record-music " + Quote(kExamples + "music"),
                              work.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    VideoFile video = ReadVideo(work.Path() / "out.avi");
    EXPECT_EQ(video.videoPackets, CaptureLength(400));
    ASSERT_TRUE(video.hasAudio);
    EXPECT_EQ(video.channels, 2);
    // 1764 stereo frames of sound per picture.
    ASSERT_EQ(video.audio.size(), static_cast<std::size_t>(video.videoPackets) * 1764 * 2);
    // Wind(100) starts both the show and the music at 1 s: the recording's
    // sound starts with the tune's first note, at once.
    auto first = FirstSoundFrame(video.audio);
    ASSERT_TRUE(first);
    // Fewer than 10 frames (about 0.23 ms) of silence before the tune starts.
    EXPECT_LT(*first, 10u);
}

TEST(Recording, SetUpFailuresShowTheirErrorAndEndAfterTheFirstFrame)
{
    struct Case {
        std::string options;
        std::string message;  // "{work}" stands for the folder the command runs in
    };
    // The show format's message names techdemo.avi and no reason; standard
    // error names the real file and gives the reason, and says in plain
    // words what is wrong with --codec.
    for (const Case& c : {Case{"--record out.avi --codec no-such-codec",
                               "Error...: --codec no-such-codec cannot record: no video encoder named no-such-codec "
                               "(the encoders that work here: "},
                          Case{"--record out.avi --codec pcm_s16le",
                               "Error...: --codec pcm_s16le cannot record: no video encoder named pcm_s16le (the "
                               "encoders that work here: "},
                          Case{"--record missing/out.avi",
                               "Error...: [Start] Cant create out.avi file (cannot create {work}/missing/out.avi: No "
                               "such file or directory)"}}) {
        SCOPED_TRACE(c.options);
        TempDir work;
        std::string message = c.message;
        // 6 is the length of "{work}", which is replaced by the run's folder.
        if (auto at = message.find("{work}"); at != std::string::npos) message.replace(at, 6, work.Path().string());
        auto start = std::chrono::steady_clock::now();
        RunResult r = RunMiraveld("--headless " + c.options + " " + Quote(kExamples + "minute"), work.Path().string());
        // The wall-clock time of the whole run, for the check that a failed set-up ends early.
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("ICCompressGetFormat"), std::string::npos) << r.err;
        // No "recorded " line, since nothing was written as a recording.
        EXPECT_EQ(r.err.find("recorded "), std::string::npos) << r.err;
        // A minute-long show that ends at once.
        EXPECT_LT(seconds, 30.0);
    }

    // check compiles and runs .init, but records nothing.
    TempDir work;
    // check mode with --record must exit 0 and create no video file.
    RunResult r = RunMiraveld("check --record out.avi " + Quote(kExamples + "clear"), work.Path().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(work.Path() / "out.avi"));
}

TEST(Recording, AnInterruptedRecordingIsAPlayableFile)
{
    // Ctrl+C (SIGINT; a shell starts background commands with it ignored,
    // so it is given back its default) and SIGTERM in a long recording, over
    // an older file of the same name.
    for (const char* signal : {"INT", "TERM"}) {
        SCOPED_TRACE(signal);
        TempDir work;
        fs::path file = work.Path() / "out.avi";
        // 100000 'o' bytes, so any change to out.avi during the recording can be detected.
        work.Write("out.avi", std::string(100000, 'o'));
        // The recording grows in a hidden file beside out.avi, which stays as
        // it was until the recording ends.
        std::string growing = Quote(work.Path()) + "/.out.avi.??????";
        // The shell starts the player in the background with SIGINT's default action restored. It
        // then polls up to 200 times at 0.05 s (10 s) until the hidden file holds more than 30000
        // bytes. Next it checks that out.avi is still 100000 bytes of 'o' (tr deletes every o,
        // leaving nothing to count), and otherwise prints to standard output. Finally it sends the
        // signal and waits, and the wait's status becomes the command's exit code.
        RunResult r = RunCommand("env --default-signal=INT '" + std::string(MIRAVELD_BINARY) + "' --headless --record " +
                                 Quote(file) + " --record-seconds 1000 " + Quote(kExamples + "minute") +
                                 " & player=$!; for i in $(seq 200); do [ $(cat " + growing +
                                 " 2>/dev/null | wc -c) -gt 30000 ] && break; sleep 0.05; done; [ $(stat -c %s " + Quote(file) +
                                 ") -eq 100000 ] && [ $(tr -d o <" + Quote(file) +
                                 " | wc -c) -eq 0 ] || echo 'out.avi changed while recording'; kill -" + signal +
                                 " $player; wait $player");
        // Any output here is the message that out.avi changed while recording.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        VideoFile video = ReadVideo(file, {0});
        ASSERT_TRUE(video.opened);
        EXPECT_GT(video.videoPackets, 0);
        // Well before the show's own end at 60 s.
        EXPECT_LT(video.videoPackets, 1400);
        // The header was finished: it counts the frames the file holds.
        EXPECT_EQ(video.headerFrames, video.videoPackets);
        // Frame 0 decodes, so the file can be played from its start.
        EXPECT_EQ(video.pictures.count(0), 1u);
        EXPECT_NE(r.err.find("recorded "), std::string::npos) << r.err;
        // Nothing beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(work.Path()), fs::directory_iterator()), 1);
    }
}

// Recordings people share: the container by the file name, with its own
// codecs; the whole window or its letterbox band; other frame rates. (Left
// out of the sanitizer build: the encoders' time would only repeat this.)
TEST(RecordingFormats, EachContainerHoldsItsCodecsAndSoundAsLongAsTheVideo)
{
    struct Case {
        const char* file;
        const char* video;
        const char* audio;
    };
    // The file name's extension picks the container, and each container is expected to get its own
    // pair of codecs.
    for (Case c : {Case{"show.mp4", "h264", "aac"}, Case{"show.mkv", "h264", "flac"},
                   Case{"show.webm", "vp9", "opus"}, Case{"show.avi", "mjpeg", "pcm_s16le"}}) {
        SCOPED_TRACE(c.file);
        TempDir work;
        RunResult r = RunMiraveld(std::string("--headless --record ") + c.file +
                                      " --record-seconds 2 --record-music " + Quote(kExamples + "music"),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        VideoFile video = ReadVideo(work.Path() / c.file);
        ASSERT_TRUE(video.opened);
        EXPECT_EQ(video.codec, c.video);
        EXPECT_EQ(video.audioCodec, c.audio);
        EXPECT_EQ(video.width, 640);
        EXPECT_EQ(video.height, 480);
        EXPECT_EQ(video.frameRate.num, 25);
        EXPECT_EQ(video.frameRate.den, 1);
        EXPECT_EQ(video.videoPackets, 50);
        // 50 frames at 25 frames/s end at 2 s.
        EXPECT_NEAR(video.videoEnd, 2.0, 0.01);
        // The sound must end within one frame's time, 0.04 s, of the video.
        EXPECT_NEAR(video.audioEnd, video.videoEnd, 1.0 / 25) << "the sound lasts as long as the video";
    }
}

TEST(RecordingFormats, TheBandIsTheLetterboxOfTheWholeWindow)
{
    // Lossless video (FFV1 in Matroska), so that pixels can be compared.
    TempDir work;
    // The same show and options are run twice in one folder: once for the whole window and once
    // with --record-band.
    for (const char* options : {"--record whole.mkv", "--record band.mkv --record-band"}) {
        RunResult r = RunMiraveld(std::string("--headless --mode 1280x960x32 --codec ffv1 --record-seconds 1 ") +
                                      options + " " + Quote(kExamples + "pictures"),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << options << ": " << r.err;
    }
    VideoFile whole = ReadVideo(work.Path() / "whole.mkv", {20});
    VideoFile band = ReadVideo(work.Path() / "band.mkv", {20});
    EXPECT_EQ(whole.width, 1280);
    EXPECT_EQ(whole.height, 960);
    EXPECT_EQ(band.width, 1280);
    // The band is 1280 x 720, three quarters of the 960-row height.
    EXPECT_EQ(band.height, 720);
    ASSERT_EQ(whole.pictures[20].size(), std::size_t{1280} * 960 * 3);
    ASSERT_EQ(band.pictures[20].size(), std::size_t{1280} * 720 * 3);
    // The band starts an eighth of the height from the top.
    const std::size_t row = 1280 * 3;
    // (960 − 720) / 2 = 120 rows lie above the band, an eighth of 960, so the band's bytes must
    // equal the whole picture's from row 120 on.
    EXPECT_TRUE(std::equal(band.pictures[20].begin(), band.pictures[20].end(), whole.pictures[20].begin() + 120 * row));
    // More than 100000 bytes above 40, so it is not a black band.
    EXPECT_GT(std::count_if(band.pictures[20].begin(), band.pictures[20].end(), [](std::uint8_t v) { return v > 40; }),
              100000);
}

TEST(RecordingFormats, AtSixtyFramesASecondFrameNIsDrawnAtNOverSixty)
{
    TempDir work;
    // 60 frames/s for 2 s, with a profile whose rows give each frame's show time.
    RunResult r = RunMiraveld("--headless --record out.mp4 --record-fps 60 --record-seconds 2 --profile calls.csv " +
                                  Quote(kExamples + "minute"),
                              work.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    VideoFile video = ReadVideo(work.Path() / "out.mp4");
    EXPECT_EQ(video.videoPackets, 120);
    EXPECT_EQ(video.frameRate.num, 60);
    EXPECT_EQ(video.frameRate.den, 1);
    // The profile names each frame's show time.
    std::ifstream calls(work.Path() / "calls.csv");
    std::string line;
    std::getline(calls, line);
    std::map<int, double> times;
    // Only the first two columns, frame and show_time, are read. Rows of the same frame share its
    // key, so the map holds one time per frame.
    while (std::getline(calls, line)) {
        std::istringstream fields(line);
        std::string frame, time;
        std::getline(fields, frame, ',');
        std::getline(fields, time, ',');
        times[std::stoi(frame)] = std::stod(time);
    }
    // 120 distinct frames, 0 to 119.
    ASSERT_EQ(times.size(), 120u);
    // Frame n must be at n / 60 s, e.g. frame 90 at 1.5 s, to within 50 microseconds.
    for (const auto& [frame, time] : times) EXPECT_NEAR(time, frame / 60.0, 0.00005) << frame;

    // --frames and --start-at count at the same rate: 1 s is frame 60.
    r = RunMiraveld("--headless --record-fps 60 --start-at 1 --frames 60-61 --png-dir frames " +
                        Quote(kExamples + "minute"),
                    work.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both PNGs exist only if frames 60 and 61 lie in the range that was played.
    EXPECT_TRUE(fs::exists(work.Path() / "frames" / "frame-00060.png"));
    EXPECT_TRUE(fs::exists(work.Path() / "frames" / "frame-00061.png"));
}

TEST(RecordingFormats, AtTwentyFiveEveryFrameIsAsBefore)
{
    TempDir work;
    // Once with the default rate, and once with 25 frames/s given explicitly.
    for (const char* options : {"--png-dir before", "--record-fps 25 --png-dir at25"}) {
        RunResult r = RunMiraveld(std::string("--headless --frames 0-59 ") + options + " " + Quote(kExamples + "scene"),
                                  work.Path().string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (int frame = 0; frame < 60; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frame);
        // Each PNG must be identical byte for byte.
        EXPECT_EQ(ReadFileText(work.Path() / "before" / name), ReadFileText(work.Path() / "at25" / name)) << name;
    }
}

TEST(RecordingFormats, RefusalsLeaveAnOldFileAsItWas)
{
    struct Case {
        const char* options;
        const char* file;
        const char* says;
    };
    // An unknown extension, then two codecs their containers cannot hold. Each is refused with
    // exit 2, and the old file keeps its contents.
    for (Case c : {Case{"--record old.mov", "old.mov",
                        "miraveld: --record old.mov: the file name must end in .mp4, .mkv, .webm or .avi"},
                   Case{"--record old.webm --codec mjpeg", "old.webm",
                        "/old.webm: a WebM file (VP8, VP9 or AV1 only) cannot hold mjpeg video\n"},
                   Case{"--record old.mp4 --codec huffyuv", "old.mp4",
                        "/old.mp4: an MP4 file cannot hold huffyuv video\n"}}) {
        SCOPED_TRACE(c.options);
        TempDir work;
        std::ofstream(work.Path() / c.file) << "an old file";
        RunResult r = RunMiraveld(std::string("--headless ") + c.options + " " + Quote(kExamples + "clear"),
                                  work.Path().string());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileText(work.Path() / c.file), "an old file");
    }
}

TEST(RecordingFormats, AnOddWindowIsRecordedWithEvenSides)
{
    TempDir work;
    // 641 x 481 has odd sides, which libx264 does not take.
    RunResult r = RunMiraveld("--headless --mode 641x481x32 --record odd.mp4 --record-seconds 1 " +
                                  Quote(kExamples + "clear"),
                              work.Path().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The recorded size is rounded down to 640 x 480, with a note on standard error.
    EXPECT_NE(r.err.find("miraveld: recording 640 x 480: libx264 takes even sides only (the area recorded is "
                         "641 x 481)\n"),
              std::string::npos)
        << r.err;
    VideoFile video = ReadVideo(work.Path() / "odd.mp4");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_EQ(video.videoPackets, 25);
}

}  // namespace

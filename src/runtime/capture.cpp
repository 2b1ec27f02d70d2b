// Video capture with FFmpeg: libavcodec compresses, libswscale converts the
// read-back RGB frames to the encoder's pixel format, libavformat's AVI
// muxer writes the file (and interleaves the music with --record-music).
#include "runtime/capture.h"

#include "datalib/datalib.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "runtime/capture_encoders.h"
#include "runtime/compressor_dialog.h"
#include "runtime/frame_image.h"
#include "runtime/message_box.h"
#include "runtime/runtime_state.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

CaptureState gCapture;

namespace {

constexpr const char* kErrorCaption = "Error...";
constexpr const char* kStreamName = "Technology Demo by gRELTOVa...";
// The music of one video frame: 44100 / 25 stereo frames.
constexpr int kAudioFramesPerVideoFrame = kMusicPcmRate / kCaptureRate;
// A recording without --record-seconds ends at the first frame past 20 s.
constexpr int kDefaultFrameTotal = 500;

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A set-up step failed: the detail on standard error, then the message of
// the step under "Error...".
void SetupFailed(const std::string& detail, const char* message)
{
    if (!detail.empty()) std::fprintf(stderr, "miraveld: %s\n", detail.c_str());
    ShowMessageBox(message, kErrorCaption, BoxIcon::Stop);
}

// The encoder the recording uses: --codec, else the user's choice in the
// compressor dialog when the start-up dialog asked for the recording on a
// screen, else the default. Cancel in the dialog ends the process.
std::string ChooseEncoderName()
{
    const PlayOptions& options = gPlayer.options;
    if (!options.codec.empty()) return options.codec;
    if (options.recordFile.empty() && !IsHeadless()) {
        std::optional<std::string> chosen = ChooseCompressor(ListCaptureEncoders(), kDefaultCaptureEncoder);
        if (chosen && chosen->empty()) std::exit(0);
        if (chosen) return *chosen;
    }
    return kDefaultCaptureEncoder;
}

// Writes every packet the encoder has ready; with `flush`, first tells it
// that no frame follows. False when a packet cannot be written.
bool WriteEncodedPackets(bool flush, std::string& error)
{
    CaptureState& c = gCapture;
    if (flush) avcodec_send_frame(c.encoder, nullptr);
    for (;;) {
        int result = avcodec_receive_packet(c.encoder, c.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "the encoder failed: " + AvError(result);
            return false;
        }
        // Every sample is marked a key frame, whatever the encoder says:
        // with one picture per group that is what each one is.
        c.packet->flags |= AV_PKT_FLAG_KEY;
        c.packet->stream_index = c.video->index;
        av_packet_rescale_ts(c.packet, c.encoder->time_base, c.video->time_base);
        result = av_interleaved_write_frame(c.file, c.packet);
        if (result < 0) {
            error = "cannot write to " + c.path + ": " + AvError(result);
            return false;
        }
    }
}

// Writes the music of video frame `index`: at video time t the file holds
// the music at t + position / 88200 - startSeconds.
bool WriteMusicOfFrame(int index, std::string& error)
{
    CaptureState& c = gCapture;
    int result = av_new_packet(c.packet, kAudioFramesPerVideoFrame * 2 * static_cast<int>(sizeof(std::int16_t)));
    if (result < 0) {
        error = "out of memory";
        return false;
    }
    ReadMusicFrames(c.music, std::span(reinterpret_cast<std::int16_t*>(c.packet->data),
                                       static_cast<std::size_t>(kAudioFramesPerVideoFrame) * 2));
    c.packet->stream_index = c.audio->index;
    c.packet->pts = c.packet->dts = static_cast<std::int64_t>(index) * kAudioFramesPerVideoFrame;
    c.packet->duration = kAudioFramesPerVideoFrame;
    c.packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(c.packet, AVRational{1, kMusicPcmRate}, c.audio->time_base);
    result = av_interleaved_write_frame(c.file, c.packet);
    if (result < 0) {
        error = "cannot write to " + c.path + ": " + AvError(result);
        return false;
    }
    return true;
}

// The music stream of --record-music, decoded from the show's music file.
bool AddMusicStream(std::string& error)
{
    CaptureState& c = gCapture;
    if (!gMusicSettings.enabled) {
        error = "--record-music: the show has no music (its script never calls Music)";
        return false;
    }
    auto path = ResolveLooseName(gMusicSettings.fileName);
    if (!path) {
        error = "--record-music: cannot find the music " + gMusicSettings.fileName;
        return false;
    }
    double offset = MusicStartSeconds(gMusicSettings.startPosition) - gMusicSettings.startSeconds;
    if (!OpenMusicDecoder(path->string(), offset, c.music, error)) {
        error = "--record-music: " + error;
        return false;
    }
    c.audio = avformat_new_stream(c.file, nullptr);
    if (!c.audio) {
        error = "out of memory";
        return false;
    }
    AVCodecParameters* audio = c.audio->codecpar;
    audio->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->sample_rate = kMusicPcmRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bits_per_coded_sample = 16;
    audio->block_align = 2 * 2;
    audio->bit_rate = static_cast<std::int64_t>(kMusicPcmRate) * 2 * 16;
    c.audio->time_base = AVRational{1, kMusicPcmRate};
    return true;
}

}  // namespace

void CaptureSetup()
{
    CaptureClose();
    CaptureState& c = gCapture;
    c.attempted = true;
    c.path = gPlayer.options.recordFile.empty() ? "techdemo.avi" : gPlayer.options.recordFile;
    // FFmpeg's notes and warnings are not the show's business; errors still show.
    av_log_set_level(AV_LOG_ERROR);

    // The file. The name is a path, never one of FFmpeg's other protocols.
    int result = avformat_alloc_output_context2(&c.file, nullptr, "avi", c.path.c_str());
    if (result >= 0) result = avio_open(&c.file->pb, ("file:" + c.path).c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        SetupFailed("cannot create the video file " + c.path + ": " + AvError(result),
                    "[Start] Cant create techdemo.avi file");
        return;
    }

    std::string name = ChooseEncoderName(), error;
    c.encoder = OpenCaptureEncoder(name, error);
    if (!c.encoder) {
        SetupFailed(error, "[Start] ICCompressGetFormat failed!");
        return;
    }

    c.video = avformat_new_stream(c.file, nullptr);
    if (!c.video || avcodec_parameters_from_context(c.video->codecpar, c.encoder) < 0) {
        SetupFailed("", "[Start] Cant create AVI file stream!");
        return;
    }
    c.video->time_base = c.encoder->time_base;
    c.video->avg_frame_rate = c.encoder->framerate;
    av_dict_set(&c.video->metadata, "title", kStreamName, 0);

    c.converter = sws_getContext(kCaptureWidth, kCaptureHeight, AV_PIX_FMT_RGB24, kCaptureWidth, kCaptureHeight,
                                 c.encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    c.picture = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (c.picture) {
        c.picture->format = c.encoder->pix_fmt;
        c.picture->width = kCaptureWidth;
        c.picture->height = kCaptureHeight;
    }
    if (!c.converter || !c.picture || !c.packet || av_frame_get_buffer(c.picture, 0) < 0) {
        SetupFailed("", "[Start] Cant initialize compressor!");
        return;
    }
    c.frameBuffer.resize(static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight * 3);
    c.frameIndex = 0;
    c.setUp = true;
}

void CaptureStart()
{
    CaptureState& c = gCapture;
    if (!c.setUp || c.ready) return;
    std::string error;
    if (gPlayer.options.recordMusic && !AddMusicStream(error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        return;
    }
    int result = avformat_write_header(c.file, nullptr);
    if (result < 0) {
        SetupFailed("cannot write the header of " + c.path + ": " + AvError(result), "[Start] Cant set AVI fromat");
        return;
    }
    c.ready = true;
    int seconds = gPlayer.options.recordSeconds;
    StartCaptureProgress(c.progress, stderr, c.path, seconds > 0 ? seconds * kCaptureRate : kDefaultFrameTotal);
}

bool CaptureFrame()
{
    CaptureState& c = gCapture;
    if (!c.attempted) return true;
    if (!c.ready) {
        gPlayer.outputFailed = true;
        return false;
    }
    ReadFrameRGB(kCaptureWidth, kCaptureHeight, c.frameBuffer);
    std::string error;
    int result = av_frame_make_writable(c.picture);
    if (result >= 0) {
        const std::uint8_t* rows[1] = {c.frameBuffer.data()};
        const int strides[1] = {kCaptureWidth * 3};
        sws_scale(c.converter, rows, strides, 0, kCaptureHeight, c.picture->data, c.picture->linesize);
        c.picture->pts = c.frameIndex;
        result = avcodec_send_frame(c.encoder, c.picture);
    }
    bool written = result >= 0 ? WriteEncodedPackets(false, error)
                               : (error = "the encoder failed: " + AvError(result), false);
    if (written && c.audio) written = WriteMusicOfFrame(c.frameIndex, error);
    if (!written) {
        std::fprintf(stderr, "miraveld: frame %d: %s\n", c.frameIndex, error.c_str());
        gPlayer.outputFailed = true;
        return false;
    }
    ++c.frameIndex;
    ShowCaptureProgress(c.progress, c.frameIndex);
    return true;
}

void CaptureClose()
{
    CaptureState& c = gCapture;
    if (c.ready) {
        // The frames still inside the encoder, then the index: with it the
        // file plays, however the recording ended. An encoder that never had
        // a frame holds none (and some wrapped ones hang when flushed then).
        std::string error;
        bool finished = c.frameIndex == 0 || WriteEncodedPackets(true, error);
        int result = av_write_trailer(c.file);
        if (finished && result < 0) error = "cannot finish " + c.path + ": " + AvError(result);
        if (!finished || result < 0) {
            std::fprintf(stderr, "miraveld: %s\n", error.c_str());
            gPlayer.outputFailed = true;
        }
        FinishCaptureProgress(c.progress, c.frameIndex);
    }
    if (c.file) avio_closep(&c.file->pb);
    avformat_free_context(c.file);
    avcodec_free_context(&c.encoder);
    sws_freeContext(c.converter);
    av_frame_free(&c.picture);
    av_packet_free(&c.packet);
    c = CaptureState{};
}

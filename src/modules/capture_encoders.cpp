// Finding and opening the recording's video encoder with libavcodec.
#include "player/recording_encoders.h"

#include "modules/av_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace {

// The encoder for a name: an encoder's own name first, then a codec's name
// ("h264" finds libx264 when it is installed).
const AVCodec* FindVideoEncoder(const std::string& name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) {
        if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(name.c_str()))
            codec = avcodec_find_encoder(descriptor->id);
    }
    return codec && codec->type == AVMEDIA_TYPE_VIDEO ? codec : nullptr;
}

const AVOutputFormat* OutputFormatOf(RecordContainer container)
{
    return av_guess_format(ContainerFormatName(container), nullptr, nullptr);
}

bool ContainerHolds(RecordContainer container, const AVCodec* codec)
{
    return avformat_query_codec(OutputFormatOf(container), codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

const char* ContainerText(RecordContainer container)
{
    switch (container) {
    case RecordContainer::Mp4: return "an MP4 file";
    case RecordContainer::Mkv: return "a Matroska file";
    case RecordContainer::Webm: return "a WebM file (VP8, VP9 or AV1 only)";
    default: return "an AVI file";
    }
}

// The pixel format the frames are converted to. Lossless encoders get the
// format that keeps the BGR pictures best; lossy ones 4:2:0 when they offer
// it, because that is what players and hardware decoders read everywhere.
AVPixelFormat ChoosePixelFormat(const AVCodec* codec)
{
    if (!codec->pix_fmts) return AV_PIX_FMT_BGR24;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    if (descriptor && (descriptor->props & AV_CODEC_PROP_LOSSY)) {
        for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
            if (*format == AV_PIX_FMT_YUVJ420P || *format == AV_PIX_FMT_YUV420P) return *format;
    }
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, nullptr);
}

// Whether an open encoder really compresses: one black frame in, then the
// end of the stream, every packet out. Some wrapped encoders also hang when
// they are closed or flushed before they had a frame.
bool EncodesAFrame(AVCodecContext* context, AVFrame* frame, AVPacket* packet)
{
    av_frame_unref(frame);
    frame->format = context->pix_fmt;
    frame->width = context->width;
    frame->height = context->height;
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    const std::ptrdiff_t linesizes[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
    av_image_fill_black(frame->data, linesizes, context->pix_fmt, frame->color_range, frame->width, frame->height);
    frame->pts = 0;
    bool encoded = avcodec_send_frame(context, frame) >= 0 && avcodec_send_frame(context, nullptr) >= 0;
    int packets = 0;
    for (int result; encoded && (result = avcodec_receive_packet(context, packet)) != AVERROR_EOF;) {
        if (result < 0) return false;
        ++packets;
        av_packet_unref(packet);
    }
    return encoded && packets > 0;
}

}  // namespace

const char* ContainerFormatName(RecordContainer container)
{
    switch (container) {
    case RecordContainer::Mp4: return "mp4";
    case RecordContainer::Mkv: return "matroska";
    case RecordContainer::Webm: return "webm";
    default: return "avi";
    }
}

bool ContainerRefuses(RecordContainer container, const std::string& name, std::string& reason)
{
    const AVCodec* codec = FindVideoEncoder(name);
    if (!codec || ContainerHolds(container, codec)) return false;
    reason = std::string(ContainerText(container)) + " cannot hold " + name + " video";
    return true;
}

AVCodecContext* OpenCaptureEncoder(const std::string& name, RecordContainer container, RecordVideoFormat& format,
                                   RecordVideoFailure& failure, std::string& error)
{
    failure = RecordVideoFailure::Encoder;
    const AVCodec* codec = FindVideoEncoder(name);
    if (!codec) {
        error = "no video encoder named " + name;
        return nullptr;
    }
    if (!ContainerHolds(container, codec)) {
        failure = RecordVideoFailure::Container;
        error = std::string(ContainerText(container)) + " cannot hold " + name + " video";
        return nullptr;
    }
    AVPixelFormat pixels = ChoosePixelFormat(codec);
    const AVPixFmtDescriptor* pixelsInfo = av_pix_fmt_desc_get(pixels);
    if (!pixelsInfo || (pixelsInfo->flags & AV_PIX_FMT_FLAG_HWACCEL)) {
        error = "the encoder " + name + " takes only hardware frames";
        return nullptr;
    }
    // Chroma at half resolution needs whole pairs of pixels.
    if (pixelsInfo->log2_chroma_w > 0) format.width &= ~1;
    if (pixelsInfo->log2_chroma_h > 0) format.height &= ~1;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    context->width = format.width;
    context->height = format.height;
    context->time_base = AVRational{1, format.rate};
    context->framerate = AVRational{format.rate, 1};
    context->pix_fmt = pixels;
    AVDictionary* options = nullptr;
    if (container == RecordContainer::Avi) {
        // Every frame is a key frame and one sample of its own.
        context->gop_size = 1;
        context->max_b_frames = 0;
        // High quality for the quantiser-driven encoders (MJPEG, MPEG-4 and
        // their kin); the others keep their own quality defaults.
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * 2;
    } else {
        // A key frame every two seconds, for seeking in players and sites.
        context->gop_size = 2 * format.rate;
        // Constant quality: H.264 at CRF 18, which looks like the frames
        // drawn; VP9 at constant quality in libvpx's real-time mode (speed
        // 7): its good-quality mode, even at its fastest, took five times
        // H.264's encoding time for a Full HD show at 60 frames a second.
        if (std::string_view(codec->name) == "libx264") {
            av_dict_set(&options, "crf", "18", 0);
        } else if (std::string_view(codec->name) == "libvpx-vp9") {
            context->bit_rate = 0;
            av_dict_set(&options, "crf", "32", 0);
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "7", 0);
            av_dict_set(&options, "row-mt", "1", 0);
        }
        if (OutputFormatOf(container)->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (result < 0) {
        error = "the encoder " + name + " does not open: " + AvErrorText(result);
        avcodec_free_context(&context);
        return nullptr;
    }
    failure = RecordVideoFailure::None;
    return context;
}

std::vector<CaptureEncoderInfo> ListCaptureEncoders()
{
    std::vector<CaptureEncoderInfo> encoders;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!packet || !frame) {
        av_packet_free(&packet);
        av_frame_free(&frame);
        return encoders;
    }
    // Trying encoders that cannot open makes them complain, some of them
    // straight onto standard error past FFmpeg's log; nobody needs to see it.
    int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    std::fflush(stderr);
    int savedError = dup(STDERR_FILENO);
    int nullFile = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedError >= 0 && nullFile >= 0) dup2(nullFile, STDERR_FILENO);

    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO ||
            !ContainerHolds(RecordContainer::Avi, codec))
            continue;
        std::string error;
        RecordVideoFormat format;
        RecordVideoFailure failure = RecordVideoFailure::None;
        AVCodecContext* context = OpenCaptureEncoder(codec->name, RecordContainer::Avi, format, failure, error);
        if (!context) continue;
        if (EncodesAFrame(context, frame, packet))
            encoders.push_back({codec->name, codec->long_name ? codec->long_name : codec->name});
        avcodec_free_context(&context);
    }

    if (savedError >= 0 && nullFile >= 0) dup2(savedError, STDERR_FILENO);
    if (savedError >= 0) close(savedError);
    if (nullFile >= 0) close(nullFile);
    av_log_set_level(level);
    av_packet_free(&packet);
    av_frame_free(&frame);
    return encoders;
}

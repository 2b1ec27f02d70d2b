// The record module: the AVI file written with libavformat's muxer, frames
// compressed with libavcodec after libswscale's conversion, and the music of
// --record-music interleaved as PCM.
#include "player/record_module.h"

#include "media/music_decoder.h"
#include "modules/av_error.h"
#include "player/recording_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

struct RecordFile {
    std::string name;  // the file the user knows, for errors
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;  // only with music
    SwsContext* converter = nullptr;
    AVFrame* picture = nullptr;  // the frame in the encoder's pixel format
    AVPacket* packet = nullptr;
    MusicDecoder music;
};

namespace {

// The music of one video frame: 44100 / 25 stereo frames.
constexpr int kAudioFramesPerVideoFrame = kMusicPcmRate / kCaptureRate;

std::string WriteFailed(const RecordFile& file, int code)
{
    return "cannot write to " + file.name + ": " + AvErrorText(code);
}

// Writes every packet the encoder has ready; with `flush`, first tells it
// that no frame follows.
bool WriteEncodedPackets(RecordFile& file, bool flush, std::string& error)
{
    if (flush) avcodec_send_frame(file.encoder, nullptr);
    for (;;) {
        int result = avcodec_receive_packet(file.encoder, file.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "the encoder failed: " + AvErrorText(result);
            return false;
        }
        // Every sample is marked a key frame, whatever the encoder says:
        // with one picture per group that is what each one is.
        file.packet->flags |= AV_PKT_FLAG_KEY;
        file.packet->stream_index = file.video->index;
        av_packet_rescale_ts(file.packet, file.encoder->time_base, file.video->time_base);
        result = av_interleaved_write_frame(file.format, file.packet);
        if (result < 0) {
            error = WriteFailed(file, result);
            return false;
        }
    }
}

// Writes the music of video frame `index`: the decoder was opened at the
// music's offset, so frame after frame it gives the sound of that frame.
bool WriteMusicOfFrame(RecordFile& file, std::int32_t index, std::string& error)
{
    int result = av_new_packet(file.packet, kAudioFramesPerVideoFrame * 2 * static_cast<int>(sizeof(std::int16_t)));
    if (result < 0) {
        error = "out of memory";
        return false;
    }
    ReadMusicFrames(file.music, std::span(reinterpret_cast<std::int16_t*>(file.packet->data),
                                          static_cast<std::size_t>(kAudioFramesPerVideoFrame) * 2));
    file.packet->stream_index = file.audio->index;
    file.packet->pts = file.packet->dts = static_cast<std::int64_t>(index) * kAudioFramesPerVideoFrame;
    file.packet->duration = kAudioFramesPerVideoFrame;
    file.packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(file.packet, AVRational{1, kMusicPcmRate}, file.audio->time_base);
    result = av_interleaved_write_frame(file.format, file.packet);
    if (result < 0) {
        error = WriteFailed(file, result);
        return false;
    }
    return true;
}

void CloseRecordFile(RecordFile* file)
{
    if (!file) return;
    if (file->format) avio_closep(&file->format->pb);
    avformat_free_context(file->format);
    avcodec_free_context(&file->encoder);
    sws_freeContext(file->converter);
    av_frame_free(&file->picture);
    av_packet_free(&file->packet);
    delete file;
}

RecordFile* CreateRecordFile(const std::string& path, const std::string& shownName, std::string& error)
{
    // FFmpeg's notes and warnings are not the show's business; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    auto* file = new RecordFile;
    file->name = shownName;
    // The "file:" prefix keeps any name a path.
    int result = avformat_alloc_output_context2(&file->format, nullptr, "avi", path.c_str());
    if (result >= 0) result = avio_open(&file->format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        error = "cannot create " + shownName + ": " + AvErrorText(result);
        CloseRecordFile(file);
        return nullptr;
    }
    return file;
}

RecordVideoFailure OpenVideo(RecordFile* file, const std::string& encoder, const char* title, std::string& error)
{
    file->encoder = OpenCaptureEncoder(encoder, error);
    if (!file->encoder) return RecordVideoFailure::Encoder;

    file->video = avformat_new_stream(file->format, nullptr);
    if (!file->video || avcodec_parameters_from_context(file->video->codecpar, file->encoder) < 0) {
        error = "out of memory";
        return RecordVideoFailure::Stream;
    }
    file->video->time_base = file->encoder->time_base;
    file->video->avg_frame_rate = file->encoder->framerate;
    av_dict_set(&file->video->metadata, "title", title, 0);

    file->converter = sws_getContext(kCaptureWidth, kCaptureHeight, AV_PIX_FMT_RGB24, kCaptureWidth, kCaptureHeight,
                                     file->encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    file->picture = av_frame_alloc();
    file->packet = av_packet_alloc();
    if (file->picture) {
        file->picture->format = file->encoder->pix_fmt;
        file->picture->width = kCaptureWidth;
        file->picture->height = kCaptureHeight;
    }
    if (!file->converter) {
        error = std::string("libswscale cannot convert RGB frames to ") + av_get_pix_fmt_name(file->encoder->pix_fmt);
        return RecordVideoFailure::Converter;
    }
    if (!file->picture || !file->packet || av_frame_get_buffer(file->picture, 0) < 0) {
        error = "out of memory";
        return RecordVideoFailure::Converter;
    }
    return RecordVideoFailure::None;
}

bool AddMusic(RecordFile* file, const std::string& musicPath, double offsetSeconds, std::string& error)
{
    if (!OpenMusicDecoder(musicPath, offsetSeconds, file->music, error)) return false;
    file->audio = avformat_new_stream(file->format, nullptr);
    if (!file->audio) {
        error = "out of memory";
        return false;
    }
    AVCodecParameters* audio = file->audio->codecpar;
    audio->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->sample_rate = kMusicPcmRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bits_per_coded_sample = 16;
    audio->block_align = 2 * 2;
    audio->bit_rate = static_cast<std::int64_t>(kMusicPcmRate) * 2 * 16;
    file->audio->time_base = AVRational{1, kMusicPcmRate};
    return true;
}

bool WriteHeader(RecordFile* file, std::string& error)
{
    int result = avformat_write_header(file->format, nullptr);
    if (result < 0) error = "cannot write the header of " + file->name + ": " + AvErrorText(result);
    return result >= 0;
}

bool WriteFrame(RecordFile* file, std::span<const std::uint8_t> rgb, std::int32_t index, std::string& error)
{
    int result = av_frame_make_writable(file->picture);
    if (result >= 0) {
        const std::uint8_t* rows[1] = {rgb.data()};
        const int strides[1] = {kCaptureWidth * 3};
        sws_scale(file->converter, rows, strides, 0, kCaptureHeight, file->picture->data, file->picture->linesize);
        file->picture->pts = index;
        result = avcodec_send_frame(file->encoder, file->picture);
    }
    if (result < 0) {
        error = "the encoder failed: " + AvErrorText(result);
        return false;
    }
    return WriteEncodedPackets(*file, false, error) && (!file->audio || WriteMusicOfFrame(*file, index, error));
}

bool Finish(RecordFile* file, bool hadFrames, std::string& error)
{
    bool flushed = !hadFrames || WriteEncodedPackets(*file, true, error);
    int result = av_write_trailer(file->format);
    // Closing writes out what the file's buffer still holds: it can fail too.
    int closed = avio_closep(&file->format->pb);
    if (result >= 0) result = closed;
    if (flushed && result < 0) error = "cannot finish " + file->name + ": " + AvErrorText(result);
    return flushed && result >= 0;
}

constexpr RecordModule kTable{ListCaptureEncoders, CreateRecordFile, OpenVideo, AddMusic,
                              WriteHeader,         WriteFrame,       Finish,    CloseRecordFile};

}  // namespace

extern "C" __attribute__((visibility("default"))) const RecordModule* MiraveldRecordModule()
{
    return &kTable;
}

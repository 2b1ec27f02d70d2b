// The record module: the file written with libavformat's muxer, frames
// compressed with libavcodec after libswscale's conversion, and the music of
// --record-music as PCM in an AVI or, elsewhere, resampled by libswresample
// and compressed in the container's own audio codec.
#include "player/record_module.h"

#include "media/music_decoder.h"
#include "modules/av_error.h"
#include "player/recording_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

// The sound track: PCM packets in an AVI (no encoder), else an encoder fed
// whole frames of its own size through a resampler and a queue.
struct RecordSound {
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* queue = nullptr;
    AVFrame* frame = nullptr;
    std::int64_t nextPts = 0;       // in the encoder's samples
    std::int64_t musicFrames = 0;   // 44.1 kHz stereo frames taken from the music
    std::vector<std::int16_t> pcm;  // the music of one video frame
};

struct RecordFile {
    std::string name;  // the file the user knows, for errors
    RecordContainer container = RecordContainer::Avi;
    RecordVideoFormat format;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* video = nullptr;
    SwsContext* converter = nullptr;
    AVFrame* picture = nullptr;  // the frame in the encoder's pixel format
    AVPacket* packet = nullptr;
    RecordSound sound;  // only with music (stream set)
    MusicDecoder music;
};

namespace {

std::string WriteFailed(const RecordFile& file, int code)
{
    return "cannot write to " + file.name + ": " + AvErrorText(code);
}

// Writes every packet `encoder` has ready into `stream`; with `flush`,
// first tells it that nothing follows.
bool WriteEncodedPackets(RecordFile& file, AVCodecContext* encoder, AVStream* stream, bool flush, std::string& error)
{
    if (flush) avcodec_send_frame(encoder, nullptr);
    for (;;) {
        int result = avcodec_receive_packet(encoder, file.packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            error = "the encoder failed: " + AvErrorText(result);
            return false;
        }
        // In an AVI every sample is marked a key frame, whatever the encoder
        // says: with one picture per group that is what each one is.
        if (file.container == RecordContainer::Avi) file.packet->flags |= AV_PKT_FLAG_KEY;
        file.packet->stream_index = stream->index;
        av_packet_rescale_ts(file.packet, encoder->time_base, stream->time_base);
        result = av_interleaved_write_frame(file.muxer, file.packet);
        if (result < 0) {
            error = WriteFailed(file, result);
            return false;
        }
    }
}

// The container's own audio encoder: AAC at 192 kb/s in MP4, FLAC in
// Matroska, Opus in WebM (which takes 48 kHz only); null for an AVI's PCM.
const AVCodec* SoundEncoderOf(RecordContainer container)
{
    switch (container) {
    case RecordContainer::Mp4: return avcodec_find_encoder(AV_CODEC_ID_AAC);
    case RecordContainer::Mkv: return avcodec_find_encoder(AV_CODEC_ID_FLAC);
    case RecordContainer::Webm: return avcodec_find_encoder_by_name("libopus");
    default: return nullptr;
    }
}

bool OpenSoundEncoder(RecordFile& file, const AVCodec* codec, std::string& error)
{
    RecordSound& sound = file.sound;
    sound.encoder = avcodec_alloc_context3(codec);
    if (!sound.encoder) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* encoder = sound.encoder;
    encoder->sample_rate = file.container == RecordContainer::Webm ? 48000 : kMusicPcmRate;
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&encoder->ch_layout, 2);
    encoder->bit_rate = 192000;
    encoder->time_base = AVRational{1, encoder->sample_rate};
    if (file.muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(encoder, codec, nullptr);
    if (result < 0) {
        error = std::string("the audio encoder ") + codec->name + " does not open: " + AvErrorText(result);
        return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    result = swr_alloc_set_opts2(&sound.resampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                                 &stereo, AV_SAMPLE_FMT_S16, kMusicPcmRate, 0, nullptr);
    if (result >= 0) result = swr_init(sound.resampler);
    sound.queue = av_audio_fifo_alloc(encoder->sample_fmt, 2, std::max(encoder->frame_size, 1024));
    sound.frame = av_frame_alloc();
    if (result < 0 || !sound.queue || !sound.frame ||
        avcodec_parameters_from_context(sound.stream->codecpar, encoder) < 0) {
        error = result < 0 ? "the music cannot be resampled: " + AvErrorText(result) : "out of memory";
        return false;
    }
    sound.stream->time_base = encoder->time_base;
    return true;
}

// Encodes `samples` queued samples as one frame (fewer than the encoder's
// frame size only at the end).
bool EncodeQueuedSound(RecordFile& file, int samples, std::string& error)
{
    RecordSound& sound = file.sound;
    AVFrame* frame = sound.frame;
    av_frame_unref(frame);
    frame->nb_samples = samples;
    frame->format = sound.encoder->sample_fmt;
    frame->sample_rate = sound.encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &sound.encoder->ch_layout);
    int result = av_frame_get_buffer(frame, 0);
    if (result >= 0) result = av_audio_fifo_read(sound.queue, reinterpret_cast<void**>(frame->data), samples) < 0 ? -1 : 0;
    if (result >= 0) {
        frame->pts = sound.nextPts;
        sound.nextPts += samples;
        result = avcodec_send_frame(sound.encoder, frame);
    }
    if (result < 0) {
        error = "the audio encoder failed: " + AvErrorText(result);
        return false;
    }
    return WriteEncodedPackets(file, sound.encoder, sound.stream, false, error);
}

// Resamples `frames` stereo frames (none: what the resampler still holds)
// into the queue and encodes every whole frame it then has.
bool QueueSound(RecordFile& file, const std::int16_t* pcm, int frames, std::string& error)
{
    RecordSound& sound = file.sound;
    const int room = swr_get_out_samples(sound.resampler, frames);
    std::vector<std::uint8_t*> planes(2, nullptr);
    int result = room > 0 ? av_samples_alloc(planes.data(), nullptr, 2, room, sound.encoder->sample_fmt, 0) : 0;
    if (result >= 0 && room > 0) {
        const std::uint8_t* input[1] = {reinterpret_cast<const std::uint8_t*>(pcm)};
        result = swr_convert(sound.resampler, planes.data(), room, pcm ? input : nullptr, frames);
        if (result > 0 && av_audio_fifo_write(sound.queue, reinterpret_cast<void**>(planes.data()), result) < result)
            result = AVERROR(ENOMEM);
    }
    if (room > 0) av_freep(&planes[0]);
    if (result < 0) {
        error = "the music cannot be resampled: " + AvErrorText(result);
        return false;
    }
    const int size = sound.encoder->frame_size > 0 ? sound.encoder->frame_size : 1024;
    while (av_audio_fifo_size(sound.queue) >= size)
        if (!EncodeQueuedSound(file, size, error)) return false;
    return true;
}

// Writes the music up to the time of video frame `index + 1`: the decoder
// was opened at the music's offset, so frame after frame it gives the sound
// of that frame, and the sound always ends within a frame of the video.
bool WriteMusicOfFrame(RecordFile& file, std::int32_t index, std::string& error)
{
    RecordSound& sound = file.sound;
    const auto until = static_cast<std::int64_t>(
        std::llround(static_cast<double>(index + 1) * kMusicPcmRate / file.format.rate));
    const int frames = static_cast<int>(until - sound.musicFrames);
    if (frames <= 0) return true;
    sound.pcm.resize(static_cast<std::size_t>(frames) * 2);
    ReadMusicFrames(file.music, sound.pcm);
    const std::int64_t first = sound.musicFrames;
    sound.musicFrames = until;
    if (sound.encoder) return QueueSound(file, sound.pcm.data(), frames, error);

    const int bytes = frames * 2 * static_cast<int>(sizeof(std::int16_t));
    int result = av_new_packet(file.packet, bytes);
    if (result < 0) {
        error = "out of memory";
        return false;
    }
    std::copy_n(reinterpret_cast<const std::uint8_t*>(sound.pcm.data()), bytes, file.packet->data);
    file.packet->stream_index = sound.stream->index;
    file.packet->pts = file.packet->dts = first;
    file.packet->duration = frames;
    file.packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(file.packet, AVRational{1, kMusicPcmRate}, sound.stream->time_base);
    result = av_interleaved_write_frame(file.muxer, file.packet);
    if (result < 0) {
        error = WriteFailed(file, result);
        return false;
    }
    return true;
}

// The rest of the sound: what the resampler holds, the queue's last short
// frame (an encoder that cannot take one gets it filled with silence), and
// what the encoder holds.
bool FinishSound(RecordFile& file, std::string& error)
{
    RecordSound& sound = file.sound;
    if (!sound.encoder) return true;
    if (!QueueSound(file, nullptr, 0, error)) return false;
    int left = av_audio_fifo_size(sound.queue);
    if (left > 0) {
        const int size = sound.encoder->frame_size;
        const bool shortFrame = size == 0 || (sound.encoder->codec->capabilities &
                                              (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
        if (!shortFrame && left < size) {
            std::vector<std::uint8_t*> planes(2, nullptr);
            if (av_samples_alloc(planes.data(), nullptr, 2, size - left, sound.encoder->sample_fmt, 0) < 0) {
                error = "out of memory";
                return false;
            }
            av_samples_set_silence(planes.data(), 0, size - left, 2, sound.encoder->sample_fmt);
            av_audio_fifo_write(sound.queue, reinterpret_cast<void**>(planes.data()), size - left);
            av_freep(&planes[0]);
            left = size;
        }
        if (!EncodeQueuedSound(file, left, error)) return false;
    }
    return WriteEncodedPackets(file, sound.encoder, sound.stream, true, error);
}

void CloseRecordFile(RecordFile* file)
{
    if (!file) return;
    if (file->muxer) avio_closep(&file->muxer->pb);
    avformat_free_context(file->muxer);
    avcodec_free_context(&file->encoder);
    sws_freeContext(file->converter);
    av_frame_free(&file->picture);
    av_packet_free(&file->packet);
    RecordSound& sound = file->sound;
    avcodec_free_context(&sound.encoder);
    swr_free(&sound.resampler);
    if (sound.queue) av_audio_fifo_free(sound.queue);
    av_frame_free(&sound.frame);
    delete file;
}

RecordFile* CreateRecordFile(const std::string& path, const std::string& shownName, RecordContainer container,
                             std::string& error)
{
    // FFmpeg's notes and warnings are not the show's business; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    auto* file = new RecordFile;
    file->name = shownName;
    file->container = container;
    // The "file:" prefix keeps any name a path (MP4's fast start reads the
    // file back by this name).
    const std::string url = "file:" + path;
    int result = avformat_alloc_output_context2(&file->muxer, nullptr, ContainerFormatName(container), url.c_str());
    if (result >= 0) result = avio_open(&file->muxer->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        error = "cannot create " + shownName + ": " + AvErrorText(result);
        CloseRecordFile(file);
        return nullptr;
    }
    return file;
}

RecordVideoFailure OpenVideo(RecordFile* file, const std::string& encoder, const char* title,
                             RecordVideoFormat& format, std::string& error)
{
    RecordVideoFailure failure = RecordVideoFailure::None;
    file->encoder = OpenCaptureEncoder(encoder, file->container, format, failure, error);
    if (!file->encoder) return failure;
    file->format = format;

    file->video = avformat_new_stream(file->muxer, nullptr);
    if (!file->video || avcodec_parameters_from_context(file->video->codecpar, file->encoder) < 0) {
        error = "out of memory";
        return RecordVideoFailure::Stream;
    }
    file->video->time_base = file->encoder->time_base;
    file->video->avg_frame_rate = file->encoder->framerate;
    av_dict_set(&file->video->metadata, "title", title, 0);

    file->converter = sws_getContext(format.width, format.height, AV_PIX_FMT_RGB24, format.width, format.height,
                                     file->encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    file->picture = av_frame_alloc();
    file->packet = av_packet_alloc();
    if (file->picture) {
        file->picture->format = file->encoder->pix_fmt;
        file->picture->width = format.width;
        file->picture->height = format.height;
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
    RecordSound& sound = file->sound;
    sound.stream = avformat_new_stream(file->muxer, nullptr);
    if (!sound.stream) {
        error = "out of memory";
        return false;
    }
    if (file->container != RecordContainer::Avi) {
        const AVCodec* codec = SoundEncoderOf(file->container);
        if (!codec) {
            error = "FFmpeg has no encoder for this container's sound";
            return false;
        }
        return OpenSoundEncoder(*file, codec, error);
    }
    AVCodecParameters* audio = sound.stream->codecpar;
    audio->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->sample_rate = kMusicPcmRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bits_per_coded_sample = 16;
    audio->block_align = 2 * 2;
    audio->bit_rate = static_cast<std::int64_t>(kMusicPcmRate) * 2 * 16;
    sound.stream->time_base = AVRational{1, kMusicPcmRate};
    return true;
}

bool WriteHeader(RecordFile* file, std::string& error)
{
    AVDictionary* options = nullptr;
    // The index first, so that browsers play the file while it loads.
    if (file->container == RecordContainer::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
    int result = avformat_write_header(file->muxer, &options);
    av_dict_free(&options);
    if (result < 0) error = "cannot write the header of " + file->name + ": " + AvErrorText(result);
    return result >= 0;
}

bool WriteFrame(RecordFile* file, std::span<const std::uint8_t> rgb, std::int32_t index, std::string& error)
{
    int result = av_frame_make_writable(file->picture);
    if (result >= 0) {
        const std::uint8_t* rows[1] = {rgb.data()};
        const int strides[1] = {file->format.width * 3};
        sws_scale(file->converter, rows, strides, 0, file->format.height, file->picture->data,
                  file->picture->linesize);
        file->picture->pts = index;
        result = avcodec_send_frame(file->encoder, file->picture);
    }
    if (result < 0) {
        error = "the encoder failed: " + AvErrorText(result);
        return false;
    }
    return WriteEncodedPackets(*file, file->encoder, file->video, false, error) &&
           (!file->sound.stream || WriteMusicOfFrame(*file, index, error));
}

bool Finish(RecordFile* file, bool hadFrames, std::string& error)
{
    bool flushed = !hadFrames || (WriteEncodedPackets(*file, file->encoder, file->video, true, error) &&
                                  (!file->sound.stream || FinishSound(*file, error)));
    int result = av_write_trailer(file->muxer);
    // Closing writes out what the file's buffer still holds: it can fail too.
    int closed = avio_closep(&file->muxer->pb);
    if (result >= 0) result = closed;
    if (flushed && result < 0) error = "cannot finish " + file->name + ": " + AvErrorText(result);
    return flushed && result >= 0;
}

constexpr RecordModule kTable{ListCaptureEncoders, ContainerRefuses, CreateRecordFile, OpenVideo,
                              AddMusic,            WriteHeader,      WriteFrame,       Finish,
                              CloseRecordFile};

}  // namespace

extern "C" __attribute__((visibility("default"))) const RecordModule* MiraveldRecordModule()
{
    return &kTable;
}

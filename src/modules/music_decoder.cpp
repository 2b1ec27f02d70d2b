// Decoding the music file for a recording with libavformat/libavcodec and
// converting it with libswresample to the recording's 16-bit stereo 44.1 kHz.
#include "media/music_decoder.h"

#include "modules/av_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

struct MusicDecoderParts {
    AVFormatContext* input = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    bool flushed = false;  // the decoder and the resampler were drained at the end
};

void MusicDecoderPartsDeleter::operator()(MusicDecoderParts* parts) const
{
    av_frame_free(&parts->frame);
    av_packet_free(&parts->packet);
    swr_free(&parts->resampler);
    avcodec_free_context(&parts->codec);
    avformat_close_input(&parts->input);
    delete parts;
}

namespace {

// Appends what the resampler gives for `frame` (null: its buffered tail) to
// the pending samples, dropping frames that are still to be skipped.
void Resample(MusicDecoder& decoder, const AVFrame* frame)
{
    MusicDecoderParts& parts = *decoder.parts;
    int inFrames = frame ? frame->nb_samples : 0;
    int room = swr_get_out_samples(parts.resampler, inFrames);
    if (room <= 0) return;
    // Compact the buffer before it grows: what was handed out is gone.
    decoder.pending.erase(decoder.pending.begin(),
                          decoder.pending.begin() + static_cast<std::ptrdiff_t>(decoder.pendingStart));
    decoder.pendingStart = 0;
    std::size_t old = decoder.pending.size();
    decoder.pending.resize(old + static_cast<std::size_t>(room) * 2);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(decoder.pending.data() + old);
    int got = swr_convert(parts.resampler, &out, room, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                          inFrames);
    decoder.pending.resize(old + static_cast<std::size_t>(std::max(got, 0)) * 2);
    if (decoder.skipFrames > 0) {
        std::size_t drop = std::min<std::size_t>(static_cast<std::size_t>(decoder.skipFrames), std::max(got, 0));
        decoder.pendingStart = drop * 2;
        decoder.skipFrames -= static_cast<std::int64_t>(drop);
    }
}

// Decodes until some frames are pending or the file is over.
void DecodeMore(MusicDecoder& decoder)
{
    MusicDecoderParts& parts = *decoder.parts;
    while (decoder.pendingStart == decoder.pending.size() && !decoder.ended) {
        int result = avcodec_receive_frame(parts.codec, parts.frame);
        if (result == 0) {
            Resample(decoder, parts.frame);
            av_frame_unref(parts.frame);
            continue;
        }
        if (result == AVERROR_EOF) {
            if (!parts.flushed) {
                parts.flushed = true;
                Resample(decoder, nullptr);
                continue;
            }
            decoder.ended = true;
            break;
        }
        if (result != AVERROR(EAGAIN)) {
            // A broken stream ends the music here; the recording goes on silent.
            decoder.ended = true;
            break;
        }
        // The decoder wants input: the next packet of the audio stream, or
        // the end of the file, which drains it.
        int read = av_read_frame(parts.input, parts.packet);
        if (read < 0) {
            avcodec_send_packet(parts.codec, nullptr);
            continue;
        }
        if (parts.packet->stream_index == parts.streamIndex) {
            // A damaged packet is dropped; decoding goes on with the next.
            avcodec_send_packet(parts.codec, parts.packet);
        }
        av_packet_unref(parts.packet);
    }
}

}  // namespace

bool OpenMusicDecoder(const std::string& path, double offsetSeconds, MusicDecoder& decoder, std::string& error)
{
    CloseMusicDecoder(decoder);
    auto parts = std::unique_ptr<MusicDecoderParts, MusicDecoderPartsDeleter>(new MusicDecoderParts);
    auto fail = [&](const std::string& why) {
        error = "cannot decode the music " + path + ": " + why;
        return false;
    };

    // The name is a file name, never a URL or another protocol of FFmpeg's.
    std::error_code ec;
    std::string url = "file:" + std::filesystem::absolute(path, ec).string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&parts->input, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return fail(AvErrorText(result));
    if ((result = avformat_find_stream_info(parts->input, nullptr)) < 0) return fail(AvErrorText(result));

    const AVCodec* codec = nullptr;
    parts->streamIndex = av_find_best_stream(parts->input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (parts->streamIndex < 0 || !codec) return fail("no audio stream that can be decoded");
    parts->codec = avcodec_alloc_context3(codec);
    if (!parts->codec) return fail("out of memory");
    result = avcodec_parameters_to_context(parts->codec, parts->input->streams[parts->streamIndex]->codecpar);
    if (result >= 0) result = avcodec_open2(parts->codec, codec, nullptr);
    if (result < 0) return fail(AvErrorText(result));

    // Files that give only a channel count get that count's usual layout.
    AVChannelLayout inLayout{};
    if (parts->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, parts->codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &parts->codec->ch_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    result = swr_alloc_set_opts2(&parts->resampler, &stereo, AV_SAMPLE_FMT_S16, kMusicPcmRate, &inLayout,
                                 parts->codec->sample_fmt, parts->codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (result >= 0) result = swr_init(parts->resampler);
    if (result < 0) return fail("cannot convert its samples: " + AvErrorText(result));

    parts->packet = av_packet_alloc();
    parts->frame = av_frame_alloc();
    if (!parts->packet || !parts->frame) return fail("out of memory");

    decoder.parts = std::move(parts);
    decoder.skipFrames = static_cast<std::int64_t>(std::llround(offsetSeconds * kMusicPcmRate));
    return true;
}

void ReadMusicFrames(MusicDecoder& decoder, std::span<std::int16_t> out)
{
    std::size_t filled = 0;
    while (filled < out.size()) {
        std::size_t wanted = out.size() - filled;
        if (decoder.skipFrames < 0) {
            std::size_t silence = std::min<std::size_t>(wanted, static_cast<std::size_t>(-decoder.skipFrames) * 2);
            std::fill_n(out.data() + filled, silence, std::int16_t{0});
            filled += silence;
            decoder.skipFrames += static_cast<std::int64_t>(silence / 2);
            continue;
        }
        if (decoder.parts && decoder.pendingStart == decoder.pending.size()) DecodeMore(decoder);
        std::size_t available = decoder.pending.size() - decoder.pendingStart;
        if (available == 0) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(filled), out.end(), std::int16_t{0});
            return;
        }
        std::size_t take = std::min(wanted, available);
        std::memcpy(out.data() + filled, decoder.pending.data() + decoder.pendingStart, take * sizeof(std::int16_t));
        decoder.pendingStart += take;
        filled += take;
    }
}

void CloseMusicDecoder(MusicDecoder& decoder)
{
    decoder = MusicDecoder{};
}

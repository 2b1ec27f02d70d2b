#include "ogg_vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

// Any fixed number will do; a random one would change the bytes each run.
constexpr int kStreamSerial = 0x4D495241;
constexpr int kBlockFrames = 4096;

void AppendPage(const ogg_page& page, std::vector<std::uint8_t>& file)
{
    file.insert(file.end(), page.header, page.header + page.header_len);
    file.insert(file.end(), page.body, page.body + page.body_len);
}

// The libvorbis and libogg state of one encoding, released in any case.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool analysing = false;

    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        ogg_stream_init(&stream, kStreamSerial);
    }
    ~Encoder()
    {
        ogg_stream_clear(&stream);
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Hands every finished block to the stream and the pages it fills to `file`.
    void Drain(std::vector<std::uint8_t>& file)
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) AppendPage(page, file);
            }
        }
    }
};

}  // namespace

bool EncodeOggVorbis(const StereoTrack& track, float quality, std::vector<std::uint8_t>& file, std::string& error)
{
    Encoder encoder;
    int result = vorbis_encode_init_vbr(&encoder.info, 2, kSampleRate, quality);
    if (result != 0) {
        error = "the Vorbis encoder refuses stereo at " + std::to_string(kSampleRate) + " Hz, quality " +
                std::to_string(quality) + " (error " + std::to_string(result) + ")";
        return false;
    }
    vorbis_comment_add_tag(&encoder.comment, "TITLE", "MIRAVELD show music");
    vorbis_analysis_init(&encoder.dsp, &encoder.info);
    vorbis_block_init(&encoder.dsp, &encoder.block);
    encoder.analysing = true;

    // The three header packets, alone on the first pages as the format wants.
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&encoder.stream, &identification);
    ogg_stream_packetin(&encoder.stream, &comments);
    ogg_stream_packetin(&encoder.stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&encoder.stream, &page)) AppendPage(page, file);

    for (std::size_t at = 0; at < track.Frames(); at += kBlockFrames) {
        int frames = static_cast<int>(std::min<std::size_t>(kBlockFrames, track.Frames() - at));
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, frames);
        std::copy_n(track.left.data() + at, frames, buffer[0]);
        std::copy_n(track.right.data() + at, frames, buffer[1]);
        vorbis_analysis_wrote(&encoder.dsp, frames);
        encoder.Drain(file);
    }
    // The end of the samples: the last page carries the exact length.
    vorbis_analysis_wrote(&encoder.dsp, 0);
    encoder.Drain(file);
    while (ogg_stream_flush(&encoder.stream, &page)) AppendPage(page, file);
    return true;
}

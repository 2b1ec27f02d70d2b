// Image files written by the media tests: TGA files byte by byte and JPEGs
// encoded with libjpeg, plus a kept log to read back.
#pragma once

#include "common/log.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

struct Rgba {
    std::uint8_t r, g, b, a;
};

struct TgaFile {
    int width = 0;
    int height = 0;
    int depth = 24;
    int type = 2;
    std::string idField;
    int colourMapLength = 0;  // entries of 24 bits, present when non-zero
    std::vector<Rgba> pixels;  // file order
};

inline std::vector<std::uint8_t> EncodeTga(const TgaFile& tga)
{
    std::vector<std::uint8_t> out(18, 0);
    out[0] = static_cast<std::uint8_t>(tga.idField.size());
    out[1] = tga.colourMapLength ? 1 : 0;
    out[2] = static_cast<std::uint8_t>(tga.type);
    out[5] = static_cast<std::uint8_t>(tga.colourMapLength & 0xFF);
    out[6] = static_cast<std::uint8_t>(tga.colourMapLength >> 8);
    out[7] = tga.colourMapLength ? 24 : 0;
    out[12] = static_cast<std::uint8_t>(tga.width & 0xFF);
    out[13] = static_cast<std::uint8_t>(tga.width >> 8);
    out[14] = static_cast<std::uint8_t>(tga.height & 0xFF);
    out[15] = static_cast<std::uint8_t>(tga.height >> 8);
    out[16] = static_cast<std::uint8_t>(tga.depth);
    for (char c : tga.idField) out.push_back(static_cast<std::uint8_t>(c));
    // A colour map the reader must skip: bytes that would show as magenta.
    for (int i = 0; i < tga.colourMapLength; ++i) {
        out.push_back(0xFF);
        out.push_back(0x00);
        out.push_back(0xFF);
    }
    for (const Rgba& p : tga.pixels) {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
        if (tga.depth == 32) out.push_back(p.a);
    }
    return out;
}

// How EncodeJpeg writes a file: by default at quality 100 without chroma
// subsampling, so that flat areas decode to within a few levels of their
// colour.
struct JpegEncoding {
    int quality = 100;
    bool halfChroma = false;    // 4:2:0: Cb and Cr at half the sides, as libjpeg's defaults and most cameras
    bool progressive = false;   // libjpeg's simple progression
    bool arithmetic = false;    // arithmetic coding instead of Huffman
    int restartRows = 0;        // a restart marker every this many rows of blocks, 0 for none
};

// Encodes a JPEG. `pixel(x, y)` gives the colour with y = 0 at the top row;
// greyscale files use its red, CMYK files its r, g, b, a as C, M, Y, K.
inline std::vector<std::uint8_t> EncodeJpeg(int width, int height, J_COLOR_SPACE space,
                                            const std::function<Rgba(int, int)>& pixel, JpegEncoding encoding = {})
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, encoding.quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        const int factor = encoding.halfChroma && c == 0 ? 2 : 1;
        cinfo.comp_info[c].h_samp_factor = factor;
        cinfo.comp_info[c].v_samp_factor = factor;
    }
    if (encoding.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = encoding.arithmetic ? TRUE : FALSE;
    cinfo.restart_in_rows = encoding.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            Rgba p = pixel(x, static_cast<int>(cinfo.next_scanline));
            const std::uint8_t channels[4] = {p.r, p.g, p.b, p.a};
            for (int c = 0; c < cinfo.input_components; ++c) row[x * cinfo.input_components + c] = channels[c];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}


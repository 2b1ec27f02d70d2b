// The JPEG reader: libjpeg (API version 62) decoding through the data
// library's cursor, so packed and loose files are read alike.
//
// libjpeg reports fatal errors through a callback that must not return. The
// library's default handler ends the process; ours logs the message and
// jumps back into DecodeCursorJpeg with longjmp. Only plain C data may live
// in the frames that the jump leaves, so everything with a destructor is
// kept in LoadJpegTexture, the caller.
//
// The browser build decodes with stb_image instead (jpeg_reader_stb.cpp);
// the limit, the reports and the row order are shared (jpeg_common.h).
#include "media/image_readers.h"

#include "datalib/datalib.h"
#include "media/jpeg_common.h"
#include "media/textures.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr std::size_t kJpegBufferSize = 4096;

struct CursorJpegSource {
    jpeg_source_mgr pub;
    JOCTET buffer[kJpegBufferSize];
    boolean startOfFile;  // nothing read yet
};

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    const char* name;  // for the log
};

void InitCursorSource(j_decompress_ptr) {}
void TermCursorSource(j_decompress_ptr) {}

// Refills the buffer from the cursor. At the end of the data it behaves as
// libjpeg's own file source: an empty file is an error, a truncated one a
// warning, followed by a made-up end-of-image marker.
boolean FillCursorSource(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<CursorJpegSource*>(cinfo->src);
    std::size_t count = LibCursorRead(source->buffer, kJpegBufferSize);
    if (count == 0) {
        if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    source->startOfFile = FALSE;
    return TRUE;
}

void SkipCursorSource(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillCursorSource(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void AttachCursorSource(j_decompress_ptr cinfo, CursorJpegSource& source)
{
    source.pub.init_source = InitCursorSource;
    source.pub.fill_input_buffer = FillCursorSource;
    source.pub.skip_input_data = SkipCursorSource;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermCursorSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.startOfFile = TRUE;
    cinfo->src = &source.pub;
}

// libjpeg's errors and its warnings (a file cut short is read as far as it
// goes, with one) go to the log and are the picture's warning.
void LogJpegMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ReportJpegProblem(reinterpret_cast<JpegErrorManager*>(cinfo->err)->name, text);
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Decodes the cursor's file into entry.pixels, top row first. Returns 1, or 0
// after a logged failure. `cinfo` must be zeroed by the caller.
int DecodeCursorJpeg(TextureEntry& entry, jpeg_decompress_struct& cinfo, JpegErrorManager& errors,
                     CursorJpegSource& source)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegErrorExit;
    errors.pub.output_message = LogJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    AttachCursorSource(&cinfo, source);
    jpeg_read_header(&cinfo, TRUE);
    // Greyscale pictures are widened to RGB by the library; colour spaces it
    // cannot convert (CMYK) fail in jpeg_start_decompress.
    cinfo.out_color_space = JCS_RGB;
    if (!JpegSidesAllowed(cinfo.image_width, cinfo.image_height)) {
        ReportJpegProblem(errors.name, JpegTooLargeReason(cinfo.image_width, cinfo.image_height));
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_start_decompress(&cinfo);

    const std::size_t rowSize = std::size_t{cinfo.output_width} * cinfo.output_components;
    entry.pixels.resize(rowSize * cinfo.output_height);
    entry.width = static_cast<std::int32_t>(cinfo.output_width);
    entry.height = static_cast<std::int32_t>(cinfo.output_height);
    entry.format = kTextureRgb;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = entry.pixels.data() + rowSize * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

}  // namespace

bool LoadJpegTexture(TextureEntry& entry, std::string_view name)
{
    if (!LibCursorOpen(name)) return false;
    const std::string nameText(name);
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    errors.name = nameText.c_str();
    CursorJpegSource source{};
    int decoded = DecodeCursorJpeg(entry, cinfo, errors, source);
    LibCursorClose();
    if (!decoded) {
        ClearJpegImage(entry);
        return false;
    }
    // JPEG stores the top row first; the table keeps the bottom row first.
    PutJpegRowsBottomFirst(entry);
    return true;
}

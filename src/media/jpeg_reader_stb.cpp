// The JPEG reader of the browser build, which has no libjpeg: the whole file
// from the data library (packed and loose files alike, as the TGA reader
// reads them), decoded by stb_image (media/jpeg_stb.h), reported as the
// libjpeg reader of the native build (jpeg_reader.cpp) reports: the log line
// "JPEG NAME : TEXT" and the name's warning for a defect and for a refusal.
// The native build compiles this file but links it nowhere: its programs
// have libjpeg's LoadJpegTexture.
#include "media/image_readers.h"

#include "datalib/datalib.h"
#include "media/jpeg_common.h"
#include "media/jpeg_stb.h"

#include <vector>

bool LoadJpegTexture(TextureEntry& entry, std::string_view name)
{
    std::vector<std::uint8_t> file;
    if (!LibLoadFile(name, file)) return false;
    JpegStbReport report;
    const bool decoded = DecodeJpegStb(file, entry, report);
    if (!report.warning.empty()) ReportJpegProblem(name, report.warning);
    if (!decoded) ReportJpegProblem(name, report.reason);
    return decoded;
}

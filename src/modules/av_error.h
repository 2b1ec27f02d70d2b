// FFmpeg's text for one of its error codes, shared by the record module's files.
#pragma once

extern "C" {
#include <libavutil/error.h>
}

#include <string>

inline std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

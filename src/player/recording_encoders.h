// The video encoders a recording can use: FFmpeg's encoders whose codec an
// AVI file can hold and that really open for the recording's 640 x 480 at
// 25 frames per second (hardware wrappers without their hardware do not).
// Part of the record module (src/modules/): the engine reaches them only
// through its table (record_module.h).
#pragma once

#include "player/record_module.h"

#include <string>
#include <vector>

struct AVCodecContext;

// Every usable encoder, in FFmpeg's order. Opens each one once to find out.
std::vector<CaptureEncoderInfo> ListCaptureEncoders();

// Opens the encoder `name` (an encoder such as "mjpeg" or "libx264", or a
// codec such as "h264") for the recording: every frame a key frame, no
// B-frames, high quality. Null with `error` set when there is no such video
// encoder, an AVI file cannot hold its codec, or it does not open. The
// caller frees the context with avcodec_free_context.
AVCodecContext* OpenCaptureEncoder(const std::string& name, std::string& error);

// The video encoders a recording can use, and opening one for a container:
// the compressor dialog lists FFmpeg's encoders whose codec an AVI file can
// hold and that really open for the show format's 640 x 480 at 25 frames
// per second (hardware wrappers without their hardware do not).
// Part of the record module (src/modules/): the engine reaches them only
// through its table (record_module.h).
#pragma once

#include "player/record_module.h"

#include <string>
#include <vector>

struct AVCodecContext;

// Every usable encoder, in FFmpeg's order. Opens each one once to find out.
std::vector<CaptureEncoderInfo> ListCaptureEncoders();

// FFmpeg's name of the container's muxer.
const char* ContainerFormatName(RecordContainer container);

// True, with `reason`, when `name` is a video encoder whose codec the
// container cannot hold (an unknown name is not refused here).
bool ContainerRefuses(RecordContainer container, const std::string& name, std::string& reason);

// Opens the encoder `name` (an encoder such as "mjpeg" or "libx264", or a
// codec such as "h264") for a video of `format` in `container`. In an AVI:
// every frame a key frame, no B-frames, high quality. Elsewhere: a key
// frame every two seconds, constant quality (H.264 at CRF 18). An encoder
// of 4:2:0 pictures takes even sides only: `format` loses an odd last row
// or column. Null with `failure` and `error` set when there is no such
// video encoder, the container cannot hold its codec, or it does not open.
// The caller frees the context with avcodec_free_context.
AVCodecContext* OpenCaptureEncoder(const std::string& name, RecordContainer container, RecordVideoFormat& format,
                                   RecordVideoFailure& failure, std::string& error);

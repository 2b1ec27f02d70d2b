// The recording's library calls, in the module libmiraveld_record.so:
// libavformat writes the AVI file, libavcodec compresses, libswscale turns
// the read-back RGB frames into the encoder's pixel format, and the music of
// --record-music is decoded from its file (media/music_decoder.h). The
// engine (capture.cpp) decides when to record, shows the errors and counts
// the frames; the module only calls FFmpeg. Errors come back as whole
// phrases ("cannot write to FILE: reason"), ready for standard error.
#pragma once

#include "common/module_loader.h"
#include "platform/dialogs_module.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The show format's recording: 640 x 480 at 25 frames a second, an AVI.
constexpr int kCaptureWidth = 640;
constexpr int kCaptureHeight = 480;
constexpr int kCaptureRate = 25;

// The file formats a recording is written in, by its file name.
enum class RecordContainer { Avi, Mp4, Mkv, Webm };

// The video encoder of each container when --codec names none: MJPEG at
// high quality in an AVI, which every common player reads; H.264 in MP4 and
// Matroska and VP9 in WebM, which browsers and video sites take. The sound
// of --record-music is the container's own: PCM, AAC, FLAC and Opus.
constexpr const char* DefaultVideoEncoder(RecordContainer container)
{
    switch (container) {
    case RecordContainer::Avi: return "mjpeg";
    case RecordContainer::Webm: return "libvpx-vp9";
    default: return "libx264";
    }
}

// The size and rate of the video a recording writes.
struct RecordVideoFormat {
    int width = kCaptureWidth, height = kCaptureHeight;
    int rate = kCaptureRate;  // frames a second
};

// An open video file with its streams and encoder; the module's own record.
struct RecordFile;

// The part of opening the video that failed: no such encoder, or it does
// not open; the container cannot hold its codec; the stream; the converter.
enum class RecordVideoFailure { None, Encoder, Container, Stream, Converter };

struct RecordModule {
    // Every usable encoder, in FFmpeg's order; opens each one to find out.
    std::vector<CaptureEncoderInfo> (*listEncoders)();
    // True, with `reason`, when `encoder` is a video encoder whose codec
    // `container` cannot hold.
    bool (*containerRefuses)(RecordContainer container, const std::string& encoder, std::string& reason);
    // Creates the file `path` (a file name, never another of FFmpeg's
    // protocols) in `container`: the engine's temporary file, which replaces
    // the file `shownName` once the recording is finished, so every error
    // names `shownName`. Null, with `error` set, when it cannot be created.
    RecordFile* (*createFile)(const std::string& path, const std::string& shownName, RecordContainer container,
                              std::string& error);
    // Opens the encoder `encoder` (see recording_encoders.h) and the file's
    // video stream, titled `title`, for `format`; an encoder that takes
    // only even sides (4:2:0) gets them: `format` comes back with the size
    // the video has. `error` says why the part that failed did.
    RecordVideoFailure (*openVideo)(RecordFile* file, const std::string& encoder, const char* title,
                                    RecordVideoFormat& format, std::string& error);
    // Adds the music file `musicPath` as the sound track in the container's
    // own audio codec (16-bit PCM in an AVI), its first sample the music at
    // `offsetSeconds` (negative: that much silence first). After openVideo,
    // before writeHeader.
    bool (*addMusic)(RecordFile* file, const std::string& musicPath, double offsetSeconds, std::string& error);
    bool (*writeHeader)(RecordFile* file, std::string& error);
    // Appends video frame `index` (`rgb`: the format's width x height, top
    // row first, 3 bytes a pixel) and, with music, the sound that goes with
    // it: up to the time of the next frame, so that the sound lasts as long
    // as the video. In an AVI every frame is a key frame.
    bool (*writeFrame)(RecordFile* file, std::span<const std::uint8_t> rgb, std::int32_t index, std::string& error);
    // Writes what the encoders still hold (only after `hadFrames`: some
    // wrapped encoders hang when flushed before their first frame) and the
    // index, so that the file plays with the frames written, and closes the
    // file: true means every byte is in it.
    bool (*finish)(RecordFile* file, bool hadFrames, std::string& error);
    // Closes the file and frees everything; null does nothing.
    void (*close)(RecordFile* file);
};

constexpr ModuleName kRecordModule{"libmiraveld_record.so", "MiraveldRecordModule"};
extern "C" const RecordModule* MiraveldRecordModule();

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

constexpr int kCaptureWidth = 640;
constexpr int kCaptureHeight = 480;
constexpr int kCaptureRate = 25;

// MJPEG at high quality: every common player reads it.
constexpr const char* kDefaultCaptureEncoder = "mjpeg";

// An open video file with its streams and encoder; the module's own record.
struct RecordFile;

// The part of opening the video that failed.
enum class RecordVideoFailure { None, Encoder, Stream, Converter };

struct RecordModule {
    // Every usable encoder, in FFmpeg's order; opens each one to find out.
    std::vector<CaptureEncoderInfo> (*listEncoders)();
    // Creates the AVI file `path` (a file name, never another of FFmpeg's
    // protocols): the engine's temporary file, which replaces the file
    // `shownName` once the recording is finished, so every error names
    // `shownName`. Null, with `error` set, when it cannot be created.
    RecordFile* (*createFile)(const std::string& path, const std::string& shownName, std::string& error);
    // Opens the encoder `encoder` (see recording_encoders.h) and the file's
    // video stream, titled `title`, for kCaptureWidth x kCaptureHeight at
    // kCaptureRate. `error` says why the part that failed did.
    RecordVideoFailure (*openVideo)(RecordFile* file, const std::string& encoder, const char* title,
                                    std::string& error);
    // Adds the music file `musicPath` as the sound track, 16-bit stereo
    // 44.1 kHz, its first sample the music at `offsetSeconds` (negative:
    // that much silence first). Before writeHeader.
    bool (*addMusic)(RecordFile* file, const std::string& musicPath, double offsetSeconds, std::string& error);
    bool (*writeHeader)(RecordFile* file, std::string& error);
    // Appends video frame `index` (`rgb`: kCaptureWidth x kCaptureHeight,
    // top row first, 3 bytes a pixel), every frame a key frame, and with
    // music the 1/25 s of sound that goes with it.
    bool (*writeFrame)(RecordFile* file, std::span<const std::uint8_t> rgb, std::int32_t index, std::string& error);
    // Writes what the encoder still holds (only after `hadFrames`: some
    // wrapped encoders hang when flushed before their first frame) and the
    // index, so that the file plays with the frames written, and closes the
    // file: true means every byte is in it.
    bool (*finish)(RecordFile* file, bool hadFrames, std::string& error);
    // Closes the file and frees everything; null does nothing.
    void (*close)(RecordFile* file);
};

constexpr ModuleName kRecordModule{"libmiraveld_record.so", "MiraveldRecordModule"};
extern "C" const RecordModule* MiraveldRecordModule();

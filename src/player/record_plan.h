// The record plan: how the run takes the show's frames, decided once from
// the command line and the start-up dialog's answer. Real-time play reads
// the show time off the clock; a recording (a video, PNG frames, or both)
// steps it by 0.04 s after every frame, however long the frame took
// (demo_clock.h), and ends after its length (recording.h, player.cpp).
#pragma once

#include "player/options.h"
#include "player/record_module.h"

#include <optional>
#include <string>

struct RecordPlan {
    bool fixedStep = false;  // frames at fixed steps of show time: a video or PNG frames are taken
    int rate = kCaptureRate; // --record-fps: frames a second of the steps (demo_clock.h)
    bool video = false;      // a video file is recorded
    std::string videoFile;   // --record FILE, else techdemo.avi in the show folder
    RecordContainer container = RecordContainer::Avi;  // by the file name
    // What is recorded: the show format's 640 x 480 lower-left corner (the
    // dialog's techdemo.avi), the whole window (--record), or its letterbox
    // band (--record-band).
    enum class Area { ShowFormat, Window, Band } area = Area::ShowFormat;
    std::string codec;       // --codec NAME; empty: the compressor dialog's choice, else MJPEG
    bool askCodec = false;   // without --codec, the compressor dialog may ask (no --record, a screen)
    bool music = false;      // --record-music: the show's music as the video's sound track
    int seconds = 0;         // --record-seconds: the recording takes seconds x rate frames (0: the 20-second limit)
    std::string pngDir;      // --png-dir: frames firstPng..lastPng become PNG files there (empty: none)
    int firstPng = -1, lastPng = -1;
};

// The container a recording's file name asks for by its extension (any
// case): .avi, .mp4, .mkv or .webm; nullopt for any other.
std::optional<RecordContainer> ContainerOfFile(const std::string& name);

// The plan of `options` on a platform with or without a screen (`headless`).
// `dialogCreateAvi` is the start-up dialog's "Create AVI" when the dialog
// was shown; nullopt when its presets answered or no Dialog() ran. --record
// records whatever the dialog said.
RecordPlan PlanRecording(const PlayOptions& options, std::optional<bool> dialogCreateAvi, bool headless);

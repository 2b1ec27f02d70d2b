// The command line of the player and of `check`: the options a show is played
// with. The tools (pack, unpack, scene) describe their own arguments.
#pragma once

#include "common/command_line.h"

#include <optional>
#include <string>
#include <vector>

struct PlayOptions {
    std::string showDir = ".";
    bool headless = false;
    bool noDialog = false;
    int modeWidth = 640, modeHeight = 480, modeDepth = 32;
    std::optional<bool> fullScreen;   // --windowed / --fullscreen presets
    std::string recordFile;           // --record FILE (capture into FILE)
    std::string codec;                // --codec NAME
    int recordSeconds = 0;            // --record-seconds N: record N seconds of frames (0: the 20 s limit)
    bool recordBand = false;          // --record-band: record the letterbox band, not the whole window
    int recordFps = 25;               // --record-fps N: frames a second of recordings and --frames
    bool recordMusic = false;         // --record-music: the show's music as the video's sound
    int firstFrame = -1, lastFrame = -1;  // --frames A-B
    std::string pngDir;               // --png-dir DIR
    std::string logFile;              // --log FILE ("-" = standard error)
    std::string passwordFile;         // --password-file FILE
    std::string profileFile;          // --profile FILE: the time of every call, as CSV
    std::optional<double> startAt;    // --start-at SECONDS: play, record or write frames from there
    bool preview = false;             // --preview: a window with keys to pause, seek and reload
    bool watch = false;               // --watch (with --preview): reload when a file of the show changes
    bool glEs = false;                // --gl es (or MIRAVELD_GL=es): draw on OpenGL ES 3.0 through the GL layer
    std::vector<std::string> extra;   // options a later subsystem reads (see ParsePlayOptions)
};

// The player's words: its synopsis and options, as `miraveld --help` lists
// them, and how they are read.
const CommandLine& PlayCommandLine();

// Parses the arguments after the program name (and after "check"). Returns
// false with a message in `error` for an unknown option or a bad value.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error);

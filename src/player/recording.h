// Video recording of the show (a record plan with a video, record_plan.h):
// every frame the show draws is read back, compressed and appended to the
// plan's file. The start-up dialog's `techdemo.avi` in the show folder is
// the show format's: the window's lower-left 640 x 480 at 25 frames a
// second in an AVI, every frame a key frame. The file of --record is in the
// container its name says, of the whole window or its letterbox band, at
// the plan's frame rate.
// The video is written to a temporary file beside it, which replaces it only
// once the recording is finished with at least one frame (also when the
// recording was ended early); a recording that fails or never starts leaves
// an existing file as it was.
//
// Set-up happens in two steps: CaptureSetup during the script's `.init`
// (inside Dialog, or after compilation for --record) opens the file and the
// encoder; CaptureStart, once compilation is over, adds the music when
// --record-music asks for it and writes the file's header. A set-up failure
// shows its "Error..." message and leaves the capture not ready: the first
// CaptureFrame then fails and the show ends after its first frame. So does
// a recording without the record module (record_module.h), which is opened
// here, at the first set-up, and never before.
#pragma once

#include "common/file_replacement.h"
#include "player/options.h"
#include "player/recording_progress.h"
#include "player/record_module.h"

#include <cstdint>
#include <string>
#include <vector>

struct CaptureState {
    bool attempted = false;  // CaptureSetup ran: a video was asked for
    bool setUp = false;      // CaptureSetup got through all its steps
    bool ready = false;      // the header is written: frames can be appended
    bool frameFailed = false;  // a frame could not be written: the file is not kept
    std::string path;        // the file the recording is for
    FileReplacement output;  // the temporary file being written, which replaces `path`
    const RecordModule* record = nullptr;  // the module's table, once it is open
    RecordFile* file = nullptr;
    int x = 0, y = 0;                       // the lower-left corner of the area recorded, in the window
    RecordVideoFormat format;               // its size, and the frame rate
    std::vector<std::uint8_t> frameBuffer;  // one frame as read back, RGB, top row first
    std::int32_t frameIndex = 0;            // frames written so far
    CaptureProgress progress;
};

// False, with the reason, when --codec names an encoder whose codec the
// container of --record's file cannot hold: refused before anything is
// opened or drawn. True without both options, and without the record
// module (the set-up then says what is missing).
bool RecordCodecFits(const PlayOptions& options, std::string& error);

// Opens the temporary video file and the encoder: the encoder of --codec,
// else the one the user picks in the "select compressor" dialog (only when
// the start-up dialog asked for the recording and a display exists; Cancel
// removes the temporary file and requests the run's end with exit code 0,
// RequestQuit), else MJPEG. Failures show their "Error..." message, with
// the real reason on standard error; the program goes on.
void CaptureSetup();

// Completes a successful set-up once `.init` has run: the music stream for
// --record-music, then the file's header. Does nothing without a set-up.
void CaptureStart();

// Appends the frame just drawn (the area recorded, of the buffer the show
// draws into) and, with music, the sound up to the next frame's time.
// True without a video to write (PNG frames only); false, with the run
// marked failed, when the capture is not ready or a frame cannot be written.
bool CaptureFrame();

// Finishes the file so that it plays with the frames written so far and,
// when it holds at least one and every write succeeded, puts it in place of
// the recording's file; otherwise removes it and says that the old file is
// left as it was. Releases everything. Safe without a set-up and more than
// once.
void CaptureClose();


// Video capture: when the recording is set up, the errors the user sees, the
// frames read back and counted, the progress. The library calls are the
// record module's (record_module.h), opened at the first set-up.
#include "runtime/capture.h"

#include "datalib/datalib.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "runtime/compressor_dialog.h"
#include "runtime/frame_image.h"
#include "runtime/message_box.h"
#include "runtime/runtime_state.h"

#include <cstdio>
#include <cstdlib>

CaptureState gCapture;

namespace {

constexpr const char* kErrorCaption = "Error...";
constexpr const char* kStreamName = "Technology Demo by gRELTOVa...";

// A set-up step failed: the detail on standard error, then the message of
// the step under "Error...".
void SetupFailed(const std::string& detail, const char* message)
{
    if (!detail.empty()) std::fprintf(stderr, "miraveld: %s\n", detail.c_str());
    ShowMessageBox(message, kErrorCaption, BoxIcon::Stop);
}

// The encoder the recording uses: --codec, else the user's choice in the
// compressor dialog when the start-up dialog asked for the recording on a
// screen, else the default. Cancel in the dialog ends the process.
std::string ChooseEncoderName(const RecordModule& record)
{
    const PlayOptions& options = gPlayer.options;
    if (!options.codec.empty()) return options.codec;
    if (options.recordFile.empty() && !IsHeadless()) {
        std::optional<std::string> chosen = ChooseCompressor(record.listEncoders(), kDefaultCaptureEncoder);
        if (chosen && chosen->empty()) std::exit(0);
        if (chosen) return *chosen;
    }
    return kDefaultCaptureEncoder;
}

// The music stream of --record-music, decoded from the show's music file so
// that at video time t the file holds the music at t + position / 88200 -
// startSeconds.
bool AddMusicStream(std::string& error)
{
    CaptureState& c = gCapture;
    if (!gMusicSettings.enabled) {
        error = "--record-music: the show has no music (its script never calls Music)";
        return false;
    }
    auto path = ResolveLooseName(gMusicSettings.fileName);
    if (!path) {
        error = "--record-music: cannot find the music " + gMusicSettings.fileName;
        return false;
    }
    double offset = MusicStartSeconds(gMusicSettings.startPosition) - gMusicSettings.startSeconds;
    if (!c.record->addMusic(c.file, path->string(), offset, error)) {
        error = "--record-music: " + error;
        return false;
    }
    return true;
}

}  // namespace

void CaptureSetup()
{
    CaptureClose();
    CaptureState& c = gCapture;
    c.attempted = true;
    c.path = gPlayer.options.recordFile.empty() ? "techdemo.avi" : gPlayer.options.recordFile;

    std::string error;
    c.record = LoadModuleTable<RecordModule>(kRecordModule, error);
    if (!c.record) {
        std::fprintf(stderr, "miraveld: recording needs the module %s beside the program: %s\n", kRecordModule.file,
                     error.c_str());
        return;
    }
    c.file = c.record->createFile(c.path, error);
    if (!c.file) {
        SetupFailed(error, "[Start] Cant create techdemo.avi file");
        return;
    }
    switch (c.record->openVideo(c.file, ChooseEncoderName(*c.record), kStreamName, error)) {
    case RecordVideoFailure::None: break;
    case RecordVideoFailure::Encoder: SetupFailed(error, "[Start] ICCompressGetFormat failed!"); return;
    case RecordVideoFailure::Stream: SetupFailed("", "[Start] Cant create AVI file stream!"); return;
    case RecordVideoFailure::Converter: SetupFailed("", "[Start] Cant initialize compressor!"); return;
    }
    c.frameBuffer.resize(static_cast<std::size_t>(kCaptureWidth) * kCaptureHeight * 3);
    c.frameIndex = 0;
    c.setUp = true;
}

void CaptureStart()
{
    CaptureState& c = gCapture;
    if (!c.setUp || c.ready) return;
    std::string error;
    if (gPlayer.options.recordMusic && !AddMusicStream(error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        return;
    }
    if (!c.record->writeHeader(c.file, error)) {
        SetupFailed(error, "[Start] Cant set AVI fromat");
        return;
    }
    c.ready = true;
    int seconds = gPlayer.options.recordSeconds;
    StartCaptureProgress(c.progress, stderr, c.path, seconds > 0 ? seconds * kCaptureRate : CaptureFrameTotal());
}

bool CaptureFrame()
{
    CaptureState& c = gCapture;
    if (!c.attempted) return true;
    if (!c.ready) {
        gPlayer.outputFailed = true;
        return false;
    }
    ReadFrameRGB(kCaptureWidth, kCaptureHeight, c.frameBuffer);
    std::string error;
    if (!c.record->writeFrame(c.file, c.frameBuffer, c.frameIndex, error)) {
        std::fprintf(stderr, "miraveld: frame %d: %s\n", c.frameIndex, error.c_str());
        gPlayer.outputFailed = true;
        return false;
    }
    ++c.frameIndex;
    ShowCaptureProgress(c.progress, c.frameIndex);
    return true;
}

void CaptureClose()
{
    CaptureState& c = gCapture;
    if (c.ready) {
        // The frames still inside the encoder, then the index: with it the
        // file plays, however the recording ended.
        std::string error;
        if (!c.record->finish(c.file, c.frameIndex > 0, error)) {
            std::fprintf(stderr, "miraveld: %s\n", error.c_str());
            gPlayer.outputFailed = true;
        }
        FinishCaptureProgress(c.progress, c.frameIndex);
    }
    if (c.record) c.record->close(c.file);
    c = CaptureState{};
}

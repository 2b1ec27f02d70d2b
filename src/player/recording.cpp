// Video recording: when it is set up, the errors the user sees, the frames
// read back and counted, the progress. The library calls are the record
// module's (record_module.h), opened at the first set-up.
#include "player/recording.h"

#include "datalib/datalib.h"
#include "media/music.h"
#include "media/music_settings.h"
#include "player/compressor_dialog.h"
#include "player/frame_image.h"
#include "platform/platform.h"
#include "player/run.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;


namespace {

constexpr const char* kErrorCaption = "Error...";
constexpr const char* kStreamName = "Technology Demo by gRELTOVa...";
// The file the show format records into, as its messages name it.
constexpr std::string_view kShowFormatFile = "techdemo.avi";

void EndCapture(bool reportKept);

// A set-up step failed: its "Error..." message, which on standard error
// names the real file and carries the reason.
void SetupFailed(const char* message, const std::string& reason)
{
    std::string text = message;
    std::string fileName = fs::path(gRun.capture.path).filename().string();
    if (auto at = text.find(kShowFormatFile); at != std::string::npos)
        text.replace(at, kShowFormatFile.size(), fileName);
    if (!reason.empty()) text += " (" + reason + ")";
    gPlatform->showMessage(message, kErrorCaption, BoxIcon::Stop, text);
}

// The encoder --codec named does not work: the box keeps the show format's
// words; standard error says plainly what is wrong with the name and which
// encoders do work here.
void CodecFailed(const RecordModule& record, const std::string& reason)
{
    std::string names;
    for (const CaptureEncoderInfo& encoder : record.listEncoders())
        names += (names.empty() ? "" : ", ") + encoder.name;
    gPlatform->showMessage("[Start] ICCompressGetFormat failed!", kErrorCaption, BoxIcon::Stop,
                           "--codec " + gRun.player.plan.codec + " cannot record: " + reason +
                               " (the encoders that work here: " + names + ")");
}

// The encoder the recording uses: --codec, else the user's choice in the
// compressor dialog when the start-up dialog asked for the recording on a
// screen, else the default. Cancel in the dialog gives up the recording,
// without the temporary file, and requests the run's end: nullopt.
std::optional<std::string> ChooseEncoderName(const RecordModule& record)
{
    const RecordPlan& plan = gRun.player.plan;
    if (!plan.codec.empty()) return plan.codec;
    if (plan.askCodec) {
        std::optional<std::string> chosen = ChooseCompressor(record.listEncoders(), DefaultVideoEncoder(plan.container));
        if (chosen && chosen->empty()) {
            EndCapture(false);
            RequestQuit(0);
            return std::nullopt;
        }
        if (chosen) return *chosen;
    }
    return DefaultVideoEncoder(plan.container);
}

// The music stream of --record-music, decoded from the show's music file so
// that at video time t the file holds the music at t + position / 88200 -
// startSeconds + the show time of the capture's first frame (--start-at).
bool AddMusicStream(std::string& error)
{
    CaptureState& c = gRun.capture;
    if (!gRun.show->music->enabled) {
        error = "--record-music: the show has no music (its script never calls Music)";
        return false;
    }
    std::string reason;
    auto path = ResolveLooseName(gRun.show->music->fileName, &reason);
    if (!path) {
        error = "--record-music: the music " + gRun.show->music->fileName + ": " + reason;
        return false;
    }
    double offset =
        MusicPositionAt(*gRun.show->music, CaptureFrameTime(gRun.player.firstFrame, gRun.player.plan.rate));
    if (!c.record->addMusic(c.file, path->string(), offset, error)) {
        error = "--record-music: " + error;
        return false;
    }
    return true;
}

}  // namespace

bool RecordCodecFits(const PlayOptions& options, std::string& error)
{
    const std::optional<RecordContainer> container = ContainerOfFile(options.recordFile);
    if (options.codec.empty() || !container) return true;
    std::string missing, reason;
    const RecordModule* record = LoadModuleTable<RecordModule>(kRecordModule, missing);
    if (!record || !record->containerRefuses(*container, options.codec, reason)) return true;
    error = "--codec " + options.codec + " cannot record " + options.recordFile + ": " + reason;
    return false;
}

void CaptureSetup()
{
    EndCapture(false);
    CaptureState& c = gRun.capture;
    const RecordPlan& plan = gRun.player.plan;
    c.attempted = true;
    c.path = plan.videoFile;
    // The area recorded; the letterbox band is where the scissor lets the
    // show draw (gl_window.cpp).
    c.x = c.y = 0;
    c.format = RecordVideoFormat{};
    if (plan.area != RecordPlan::Area::ShowFormat) {
        c.format = {gDisplay.displayWidth, gDisplay.displayHeight, plan.rate};
        if (plan.area == RecordPlan::Area::Band) {
            c.y = gDisplay.displayHeight / 8;
            c.format.height = gDisplay.displayHeight * 3 / 4;
        }
    }

    std::string error;
    c.record = LoadModuleTable<RecordModule>(kRecordModule, error);
    if (!c.record) {
        std::fprintf(stderr, "miraveld: recording needs the module %s beside the program: %s\n", kRecordModule.file,
                     error.c_str());
        return;
    }
    if (!c.output.Begin(c.path, error) ||
        !(c.file = c.record->createFile(c.output.TemporaryPath().string(), c.path, plan.container, error))) {
        SetupFailed("[Start] Cant create techdemo.avi file", error);
        return;
    }
    std::optional<std::string> encoder = ChooseEncoderName(*c.record);
    if (!encoder) return;
    const RecordVideoFormat area = c.format;
    switch (c.record->openVideo(c.file, *encoder, kStreamName, c.format, error)) {
    case RecordVideoFailure::None: break;
    case RecordVideoFailure::Encoder:
    case RecordVideoFailure::Container:
        if (!plan.codec.empty())
            CodecFailed(*c.record, error);
        else
            SetupFailed("[Start] ICCompressGetFormat failed!", error);
        return;
    case RecordVideoFailure::Stream: SetupFailed("[Start] Cant create AVI file stream!", error); return;
    case RecordVideoFailure::Converter: SetupFailed("[Start] Cant initialize compressor!", error); return;
    }
    if (c.format.width != area.width || c.format.height != area.height)
        std::fprintf(stderr, "miraveld: recording %d x %d: %s takes even sides only (the area recorded is %d x %d)\n",
                     c.format.width, c.format.height, encoder->c_str(), area.width, area.height);
    c.frameBuffer.resize(static_cast<std::size_t>(c.format.width) * c.format.height * 3);
    c.frameIndex = 0;
    c.setUp = true;
}

void CaptureStart()
{
    CaptureState& c = gRun.capture;
    if (!c.setUp || c.ready) return;
    std::string error;
    if (gRun.player.plan.music && !AddMusicStream(error)) {
        std::fprintf(stderr, "miraveld: %s\n", error.c_str());
        return;
    }
    if (!c.record->writeHeader(c.file, error)) {
        SetupFailed("[Start] Cant set AVI fromat", error);
        return;
    }
    c.ready = true;
    const RecordPlan& plan = gRun.player.plan;
    StartCaptureProgress(c.progress, stderr, c.path,
                         plan.seconds > 0 ? plan.seconds * plan.rate : CaptureFrameTotal(plan.rate), plan.rate);
}

bool CaptureFrame()
{
    CaptureState& c = gRun.capture;
    if (!c.attempted) return true;
    if (!c.ready) {
        gRun.player.outputFailed = true;
        return false;
    }
    ReadFrameRGB(c.x, c.y, c.format.width, c.format.height, c.frameBuffer);
    std::string error;
    if (!c.record->writeFrame(c.file, c.frameBuffer, c.frameIndex, error)) {
        StopCaptureProgress(c.progress);
        std::fprintf(stderr, "miraveld: frame %d: %s\n", c.frameIndex, error.c_str());
        c.frameFailed = true;
        gRun.player.outputFailed = true;
        return false;
    }
    ++c.frameIndex;
    ShowCaptureProgress(c.progress, c.frameIndex);
    return true;
}

void CaptureClose()
{
    EndCapture(true);
}

namespace {

// Finishes the recording, keeps it when it is whole and holds a frame, and
// releases everything. With `reportKept`, says what became of the file.
void EndCapture(bool reportKept)
{
    CaptureState& c = gRun.capture;
    bool kept = false;
    if (c.ready) {
        // The frames still inside the encoder, then the index: with it the
        // file plays, however the recording ended.
        std::string error;
        bool finished = c.record->finish(c.file, c.frameIndex > 0, error);
        c.record->close(c.file);
        c.file = nullptr;
        if (finished && !c.frameFailed && c.frameIndex > 0) kept = c.output.Commit(error);
        if (kept) {
            FinishCaptureProgress(c.progress, c.frameIndex);
        } else {
            StopCaptureProgress(c.progress);
            // Finishing or putting the file in place failed.
            if (!error.empty()) {
                std::fprintf(stderr, "miraveld: %s\n", error.c_str());
                gRun.player.outputFailed = true;
            }
        }
    }
    if (c.record) c.record->close(c.file);
    c.output.Abandon();
    if (reportKept && c.attempted && !kept) {
        std::error_code ec;
        if (fs::is_regular_file(c.path, ec))
            std::fprintf(stderr, "miraveld: no recording kept; %s is left as it was\n", c.path.c_str());
        else if (c.ready)
            std::fprintf(stderr, "miraveld: no recording kept; %s was not created\n", c.path.c_str());
    }
    c = CaptureState{};
}

}  // namespace

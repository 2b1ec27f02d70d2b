/*
 * Turns the command line and the start-up dialog's answer into a RecordPlan, and maps a
 * recording's file name to its container by extension. A video is recorded when --record names a
 * file or the dialog answered "Create AVI"; PNG frames alone still make the show step at fixed
 * times.
 */
#include "player/record_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The file the show format records into, in the show folder.
constexpr const char* kShowFormatVideo = "techdemo.avi";

}  // namespace

std::optional<RecordContainer> ContainerOfFile(const std::string& name)
{
    std::string extension = std::filesystem::path(name).extension().string();
    // Lowercased so that any case matches: "Show.MKV" gives ".mkv" and so Mkv.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".avi") return RecordContainer::Avi;
    if (extension == ".mp4") return RecordContainer::Mp4;
    if (extension == ".mkv") return RecordContainer::Mkv;
    if (extension == ".webm") return RecordContainer::Webm;
    return std::nullopt;
}

RecordPlan PlanRecording(const PlayOptions& options, std::optional<bool> dialogCreateAvi, bool headless)
{
    RecordPlan plan;
    // A dialog that never ran (nullopt) counts as no video.
    plan.video = !options.recordFile.empty() || dialogCreateAvi.value_or(false);
    plan.fixedStep = plan.video || !options.pngDir.empty();
    // The dialog's video keeps the show format's 25 frames a second.
    plan.rate = plan.video && options.recordFile.empty() ? kCaptureRate : options.recordFps;
    plan.videoFile = options.recordFile.empty() ? kShowFormatVideo : options.recordFile;
    // The start-up dialog's "Create AVI" records as the show format does.
    if (!options.recordFile.empty()) {
        // An unknown extension still records an AVI: "clip.mov" gives Avi.
        plan.container = ContainerOfFile(options.recordFile).value_or(RecordContainer::Avi);
        plan.area = options.recordBand ? RecordPlan::Area::Band : RecordPlan::Area::Window;
    }
    plan.codec = options.codec;
    // The compressor dialog may ask only without --codec and --record, and only on a screen.
    plan.askCodec = options.codec.empty() && options.recordFile.empty() && !headless;
    plan.music = options.recordMusic;
    plan.seconds = options.recordSeconds;
    plan.pngDir = options.pngDir;
    plan.firstPng = options.firstFrame;
    plan.lastPng = options.lastFrame;
    return plan;
}

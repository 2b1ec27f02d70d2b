#include "player/record_plan.h"

namespace {

// The file the show format records into, in the show folder.
constexpr const char* kShowFormatVideo = "techdemo.avi";

}  // namespace

RecordPlan PlanRecording(const PlayOptions& options, std::optional<bool> dialogCreateAvi, bool headless)
{
    RecordPlan plan;
    plan.video = !options.recordFile.empty() || dialogCreateAvi.value_or(false);
    plan.fixedStep = plan.video || !options.pngDir.empty();
    plan.videoFile = options.recordFile.empty() ? kShowFormatVideo : options.recordFile;
    plan.codec = options.codec;
    plan.askCodec = options.codec.empty() && options.recordFile.empty() && !headless;
    plan.music = options.recordMusic;
    plan.seconds = options.recordSeconds;
    plan.pngDir = options.pngDir;
    plan.firstPng = options.firstFrame;
    plan.lastPng = options.lastFrame;
    return plan;
}

// Progress lines of a recording on standard error.
#include "player/recording_progress.h"

#include "player/record_module.h"

#include <unistd.h>

namespace {

// A terminal line is redrawn at most this often: drawing every frame of a
// fast recording would cost more than the frame.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::string CaptureProgressLine(const std::string& path, int written, int total, int rate, double seconds)
{
    char text[160];
    // Pace is frames per real second, and zero before any time has passed so nothing divides by
    // zero; for example, 125 of 500 frames in 5.0 s gives 25.0 frames/s and (500 - 125) / 25 = 15
    // s left.
    const double pace = seconds > 0.0 ? written / seconds : 0.0;
    const double left = pace > 0.0 ? (total - written) / pace : 0.0;
    std::snprintf(text, sizeof text, " (%d frames/s): %d/%d frames, %.1f s, %.1f frames/s, %.0f s left", rate, written,
                  total, seconds, pace, left);
    return "recording " + path + text;
}

void StartCaptureProgress(CaptureProgress& progress, std::FILE* out, const std::string& path, int total, int rate)
{
    // The whole record is reset, nextQuarter back to 1 included, so a second recording reports
    // from the start.
    progress = CaptureProgress{};
    progress.out = out;
    // This chooses between one line redrawn in place and plain lines at each quarter.
    progress.terminal = isatty(fileno(out)) == 1;
    progress.path = path;
    progress.total = total;
    progress.rate = rate;
    // lastDrawn starts at the start time, so the first terminal line waits one redraw interval.
    progress.start = progress.lastDrawn = std::chrono::steady_clock::now();
}

void ShowCaptureProgress(CaptureProgress& progress, int written)
{
    // A report that was never started, or already finished or stopped, prints nothing.
    if (!progress.out) return;
    if (progress.terminal) {
        auto now = std::chrono::steady_clock::now();
        if (now - progress.lastDrawn < kRedrawInterval) return;
        progress.lastDrawn = now;
        // Back to the start of the line and clear what a longer line left.
        std::fprintf(progress.out, "\r%s\x1b[K",
                     CaptureProgressLine(progress.path, written, progress.total, progress.rate, SecondsSince(progress.start)).c_str());
        std::fflush(progress.out);
        return;
    }
    // Plain output: one line as each quarter of the frames is reached.
    auto reached = [&](int quarter) { return 4LL * written >= 1LL * progress.total * quarter; };
    if (progress.nextQuarter > 3 || !reached(progress.nextQuarter)) return;
    std::fprintf(progress.out, "%s\n",
                 CaptureProgressLine(progress.path, written, progress.total, progress.rate, SecondsSince(progress.start)).c_str());
    while (progress.nextQuarter <= 3 && reached(progress.nextQuarter)) ++progress.nextQuarter;
}

void FinishCaptureProgress(CaptureProgress& progress, int written)
{
    if (!progress.out) return;
    double seconds = SecondsSince(progress.start);
    char text[128];
    std::snprintf(text, sizeof text, "%d frames (%.2f s of video) in %.1f s, %.1f frames/s", written,
                  static_cast<double>(written) / progress.rate, seconds, seconds > 0.0 ? written / seconds : 0.0);
    std::fprintf(progress.out, "%srecorded %s: %s\n", progress.terminal ? "\r\x1b[K" : "", progress.path.c_str(), text);
    std::fflush(progress.out);
    // A null output makes every later call a no-op, so at most one closing line is printed.
    progress.out = nullptr;
}

void StopCaptureProgress(CaptureProgress& progress)
{
    if (!progress.out) return;
    if (progress.terminal) std::fprintf(progress.out, "\r\x1b[K");
    std::fflush(progress.out);
    progress.out = nullptr;
}

// Command-line options of the player and `check`.
#include "player/options.h"

#include "player/demo_clock.h"
#include "player/record_plan.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// A count on the command line (seconds, frame numbers): 0 to a million.
bool ParseCount(std::string_view text, int& value)
{
    int v = 0;
    // The range check runs on a local and `value` is written only on success, so a rejected text
    // leaves the caller's field as it was; 0 passes here, and callers that need more
    // (--record-seconds, --record-fps) check again.
    if (!ParseNumber(text, v) || v < 0 || v > 1000000) return false;
    value = v;
    return true;
}

// A show time in seconds, whole or with decimals, from 0 to kLatestShowTime.
bool ParseSeconds(std::string_view text, double& value)
{
    double v = 0.0;
    // A NaN fails both range comparisons, so without the isfinite test "nan" would pass as a show
    // time.
    if (!ParseNumber(text, v) || !std::isfinite(v) || v < 0.0 || v > kLatestShowTime) return false;
    value = v;
    return true;
}

// "WIDTHxHEIGHTxBPP".
bool ParseMode(std::string_view text, PlayOptions& options)
{
    // For "640x480x32": x1 is 3 and x2 is 7, giving "640", "480" and "32". With one 'x' or none,
    // x2 is npos and the mode is rejected.
    const std::size_t x1 = text.find('x');
    const std::size_t x2 = x1 == std::string_view::npos ? x1 : text.find('x', x1 + 1);
    int w = 0, h = 0, d = 0;
    if (x2 == std::string_view::npos || !ParseNumber(text.substr(0, x1), w) ||
        !ParseNumber(text.substr(x1 + 1, x2 - x1 - 1), h) || !ParseNumber(text.substr(x2 + 1), d) || w <= 0 ||
        h <= 0 || d <= 0 || w > 16384 || h > 16384 || d > 64)
        return false;
    // The three fields are written only after every part has parsed and passed its bounds, so a
    // bad --mode keeps the 640x480x32 preset.
    options.modeWidth = w;
    options.modeHeight = h;
    options.modeDepth = d;
    return true;
}

// Options that make no sense together, once all are read.
bool CheckOptionPairs(const PlayOptions& options, std::string& error)
{
    // Comparing the two truth values works as exclusive-or: --png-dir out without --frames gives
    // false != true and fails, as does --frames 0-9 without --png-dir.
    if ((options.firstFrame >= 0) != !options.pngDir.empty()) {
        error = "--frames and --png-dir go together";
        return false;
    }
    if (options.watch && !options.preview) {
        error = "--watch goes with --preview";
        return false;
    }
    // `error` is still empty here, since ParsePlayOptions only calls this after ReadCommandLine
    // returned no message. Only the first clash that matches is reported.
    if (options.preview) {
        if (!options.recordFile.empty() || !options.pngDir.empty())
            error = "--preview plays in real time: it does not go with --record or --frames";
        else if (options.headless)
            error = "--preview needs a window to take its keys: it does not go with --headless";
        else if (!options.profileFile.empty())
            error = "--profile measures play and recording: it does not go with --preview";
        else if (options.fullScreen.value_or(false))
            error = "--preview plays in a window: it does not go with --fullscreen";
        // Any of the branches above left a message, so one return covers them all.
        if (!error.empty()) return false;
    }
    // The extension must name a container ContainerOfFile knows; the message lists the four the
    // help text offers.
    if (!options.recordFile.empty() && !ContainerOfFile(options.recordFile)) {
        error = "--record " + options.recordFile + ": the file name must end in .mp4, .mkv, .webm or .avi";
        return false;
    }
    // --record-band alone would otherwise be accepted and then do nothing.
    if (options.recordBand && options.recordFile.empty()) {
        error = "--record-band goes with --record";
        return false;
    }
    // Frames keep their numbers: those before the start are never drawn.
    const int start = options.startAt ? CaptureFrameAt(*options.startAt, options.recordFps) : 0;
    // The start frame depends on --record-fps, so this runs after every option is read, whatever
    // their order. With the help text's rule at 25 frames a second, --start-at 2 begins at frame
    // 50, and --frames 40-60 is refused. Without --start-at nothing is refused.
    if (options.startAt && options.firstFrame >= 0 && options.firstFrame < start) {
        error = "--frames " + std::to_string(options.firstFrame) + "-" + std::to_string(options.lastFrame) +
                " starts before frame " + std::to_string(start) + ", where --start-at begins";
        return false;
    }
    return true;
}

}  // namespace

const CommandLine& PlayCommandLine()
{
    // A function-local static: built on first use and shared by UsageText, ParsePlayOptions and
    // the `check` path, so the returned reference stays valid for the program's life.
    static const CommandLine command{
        .name = "",
        .synopsis = {"[OPTIONS] [SHOW_DIR]"},
        .summary = {"play the show in SHOW_DIR (default: .)"},
        .options =
            {
                {"--headless", "", "render offscreen: no window on screen, no dialog (its presets apply)"},
                {"--no-dialog", "", "Dialog() applies the presets instead of showing the dialog"},
                {"--mode", "WxHxBPP", "display mode preset (default 640x480x32)"},
                {"--windowed", "", "preset: play in a window"},
                {"--fullscreen", "", "preset: play full screen (the default)"},
                {"--record", "FILE",
                 "record the show into FILE instead of techdemo.avi: the whole window, in the\n"
                 "container its name ends in (.mp4: H.264 and AAC; .mkv: H.264 and FLAC;\n"
                 ".webm: VP9 and Opus; .avi: MJPEG and PCM)"},
                {"--codec", "NAME",
                 "video encoder for recording, without the compressor dialog\n"
                 "(mjpeg, mpeg4, ffv1, huffyuv, libx264, libvpx-vp9, rawvideo, ...)"},
                {"--record-band", "", "with --record: record only the letterbox band the show draws in"},
                {"--record-fps", "N", "frames a second of recordings and --frames, 1 to 240 (default 25)"},
                {"--record-seconds", "N", "record exactly N seconds of frames instead of stopping after 20 seconds"},
                {"--record-music", "", "put the show's music into the recording as its sound"},
                {"--frames", "A-B", "with --png-dir: run as a recording does and write frames A to B"},
                {"--png-dir", "DIR", "folder for the frames of --frames, as frame-NNNNN.png"},
                {"--start-at", "SECONDS",
                 "begin at this show time: playing starts the clock and the music there;\n"
                 "--frames and recordings start at the frame nearest to it (at 25 frames a\n"
                 "second frame N is drawn after N steps of 0.04 s, as a whole run counts\n"
                 "them; at another --record-fps at N / rate), which keeps its number, and\n"
                 "their 20-second or --record-seconds length counts from it"},
                {"--preview", "",
                 "play in a window with authoring keys: Space pause, Left/Right -/+5 s,\n"
                 "Page Up/Down -/+30 s, Home back to 0, Shift+Left/Right one frame (pauses),\n"
                 "R reload the script, H the HUD, Escape end"},
                {"--watch", "", "with --preview: reload when script.txt or a file the show read changes"},
                {"--log", "FILE", "keep the engine's log in FILE (- for standard error)"},
                {"--profile", "FILE",
                 "time every call of every frame (CPU, and GL where the driver can) into\n"
                 "FILE as CSV, and print a table per procedure at the end"},
                {"--password-file", "FILE", "archive password (otherwise MIRAVELD_PASSWORD)"},
                {"--gl", "desktop|es",
                 "draw on desktop OpenGL (the default) or on OpenGL ES 3.0, as phones, small\n"
                 "boards and browsers offer it (otherwise MIRAVELD_GL)"},
                // Answered by the entry point before any reading.
                {"--help", "", "this text"},
            },
        // "-x" and "--" are show folders.
        .looksLikeOption = [](std::string_view word, std::size_t) { return word.starts_with("--") && word.size() > 2; },
        .maxOperands = 1,
        .missingValue = "option {} needs a value",
        .hint = UsageHint::GlobalHelp,
    };
    // The same object lists the options for --help and drives their reading, so an option added
    // here must also get a branch in ParsePlayOptions's `read`.
    return command;
}

bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error)
{
    // Left empty when --gl is absent, which is how the MIRAVELD_GL variable gets its turn after
    // the command line is read.
    std::optional<bool> glEs;
    auto readGl = [](std::string_view value, std::optional<bool>& es) {
        if (value == "desktop") es = false;
        if (value == "es") es = true;
        return es.has_value();
    };
    // Called by ReadCommandLine for each word it accepts. An empty option name is the SHOW_DIR
    // operand; the text returned is empty for a good value, otherwise the message for that option.
    auto read = [&](std::string_view option, const std::string& value) -> std::string {
        if (option.empty()) {
            options.showDir = value;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--no-dialog") {
            options.noDialog = true;
        } else if (option == "--windowed") {
            options.fullScreen = false;
        } else if (option == "--fullscreen") {
            options.fullScreen = true;
        } else if (option == "--mode") {
            if (!ParseMode(value, options)) return "--mode takes WIDTHxHEIGHTxBPP, for example 640x480x32";
        } else if (option == "--record") {
            options.recordFile = value;
        } else if (option == "--codec") {
            options.codec = value;
        } else if (option == "--record-seconds") {
            // ParseCount lets 0 through, but 0 in the struct means the default 20-second limit, so
            // asking for zero seconds is refused here.
            if (!ParseCount(value, options.recordSeconds) || options.recordSeconds < 1)
                return "--record-seconds takes a whole number of seconds, at least 1";
        } else if (option == "--record-band") {
            options.recordBand = true;
        } else if (option == "--record-fps") {
            // This narrows ParseCount's 0 to a million down to the frame-rate bounds.
            if (!ParseCount(value, options.recordFps) || options.recordFps < kLowestFrameRate ||
                options.recordFps > kHighestFrameRate)
                return "--record-fps takes a whole number of frames a second, 1 to 240";
        } else if (option == "--record-music") {
            options.recordMusic = true;
        } else if (option == "--frames") {
            // The value is split at its first dash: "10-20" gives 10 and 20, while "20-10" fails
            // the order test. A missing dash, or an empty side such as "5-", fails to parse.
            const std::size_t dash = value.find('-');
            if (dash == std::string::npos || !ParseCount(value.substr(0, dash), options.firstFrame) ||
                !ParseCount(value.substr(dash + 1), options.lastFrame) || options.lastFrame < options.firstFrame)
                return "--frames takes A-B with 0 <= A <= B";
        } else if (option == "--png-dir") {
            options.pngDir = value;
        } else if (option == "--log") {
            options.logFile = value;
        } else if (option == "--password-file") {
            options.passwordFile = value;
        } else if (option == "--profile") {
            options.profileFile = value;
        } else if (option == "--start-at") {
            // Parsed into a local first, so a bad value never sets `startAt`; an empty optional
            // later means no --start-at was given.
            double seconds = 0.0;
            if (!ParseSeconds(value, seconds))
                return "--start-at takes a show time in seconds from 0 to " +
                       std::to_string(static_cast<int>(kLatestShowTime)) + ", for example 12 or 12.5";
            options.startAt = seconds;
        } else if (option == "--preview") {
            options.preview = true;
        } else if (option == "--watch") {
            options.watch = true;
        } else if (option == "--gl") {
            if (!readGl(value, glEs)) return "--gl takes desktop or es";
        }
        return {};
    };
    // The message comes from ReadCommandLine, either its own (an unknown option, a missing value,
    // too many operands) or one returned by `read`.
    error = ReadCommandLine(PlayCommandLine(), args, read);
    if (!error.empty()) return false;
    const char* env = std::getenv("MIRAVELD_GL");
    // Only consulted when --gl was not given, so the command line wins: --gl desktop with
    // MIRAVELD_GL=es draws on desktop GL. An unset or empty variable is ignored.
    if (!glEs && env && *env && !readGl(env, glEs)) {
        error = std::string("MIRAVELD_GL takes desktop or es, not ") + env;
        return false;
    }
    // With neither --gl nor the variable, drawing is on desktop GL.
    options.glEs = glEs.value_or(false);
    // The pair checks see the finished options, so a clash is caught whatever order the words came
    // in.
    return CheckOptionPairs(options, error);
}

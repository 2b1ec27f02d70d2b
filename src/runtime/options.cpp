// Command-line options of the player and `check`, and the password setting.
#include "runtime/options.h"

#include "datalib/datalib.h"
#include "runtime/demo_clock.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A decimal whole number from 0 to 1000000 with nothing after it. strtol skips leading spaces and
// takes a sign, so " 12" passes, while "-3" and "12x" are refused.
bool ParseInt(const std::string& text, int& value)
{
    // Needed: on an empty string strtol returns 0 with end on the terminator, which the next check
    // would accept as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // On overflow strtol gives LONG_MAX or LONG_MIN, which the range check refuses, so the cast
    // below never truncates.
    if (*end != '\0' || v < 0 || v > 1000000) return false;
    // The output is written only on success; a refused text leaves value as it was.
    value = static_cast<int>(v);
    return true;
}

// A show time in seconds, whole or with decimals, from 0 to kLatestShowTime.
bool ParseSeconds(const std::string& text, double& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf", "nan" and exponents such as "1e1"; isfinite refuses the first two,
    // and the range check decides for the rest.
    if (*end != '\0' || !std::isfinite(v) || v < 0.0 || v > kLatestShowTime) return false;
    value = v;
    return true;
}

// Options that make no sense together, once all are read.
bool CheckOptionPairs(const PlayOptions& options, std::string& error)
{
    // A firstFrame of 0 or more counts as --frames given. Comparing the two booleans refuses
    // either option without the other: --frames alone gives true != false, so the check fails.
    if ((options.firstFrame >= 0) != !options.pngDir.empty()) {
        error = "--frames and --png-dir go together";
        return false;
    }
    // --watch without --preview is refused; --preview without --watch is allowed.
    if (options.watch && !options.preview) {
        error = "--watch goes with --preview";
        return false;
    }
    // The conflicts are tried in this order, and only the first that applies is reported.
    if (options.preview) {
        if (!options.recordFile.empty() || !options.pngDir.empty())
            error = "--preview plays in real time: it does not go with --record or --frames";
        else if (options.headless)
            error = "--preview needs a window to take its keys: it does not go with --headless";
        else if (!options.profileFile.empty())
            error = "--profile measures play and recording: it does not go with --preview";
        else if (options.fullScreen.value_or(false))
            error = "--preview plays in a window: it does not go with --fullscreen";
        // Each branch above only fills error, so this one return serves all of them.
        if (!error.empty()) return false;
    }
    // Frames keep their numbers: those before the start are never drawn.
    if (options.startAt && options.firstFrame >= 0 && options.firstFrame < CaptureFrameAt(*options.startAt)) {
        // The message names the range given and the frame where --start-at begins, so the user can
        // see how far to move A.
        error = "--frames " + std::to_string(options.firstFrame) + "-" + std::to_string(options.lastFrame) +
                " starts before frame " + std::to_string(CaptureFrameAt(*options.startAt)) +
                ", where --start-at begins";
        return false;
    }
    return true;
}

}  // namespace

// Reads args left to right. A later option overwrites an earlier one, so --windowed then
// --fullscreen leaves fullScreen true. The first word that is not an option becomes the show
// folder. The first bad argument returns false with error set; the pair rules run only once
// everything has been read.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error)
{
    bool haveDir = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as this option's value and advances i past it. The value is not
        // checked for a leading "--", so "--log --headless" logs into a file named "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--no-dialog") {
            options.noDialog = true;
        } else if (arg == "--windowed") {
            options.fullScreen = false;
        } else if (arg == "--fullscreen") {
            options.fullScreen = true;
        } else if (arg == "--mode") {
            if (!value(v)) return false;
            int w, h, d;
            char x1, x2;
            std::istringstream in(v);
            // All five reads must succeed, both separators must be 'x' and nothing may follow.
            // "640x480x32" gives 640, 480 and 32; "640x480" fails the third read, and
            // "640x480x32z" fails eof.
            if (!(in >> w >> x1 >> h >> x2 >> d) || x1 != 'x' || x2 != 'x' || !in.eof() || w <= 0 || h <= 0 ||
                d <= 0 || w > 16384 || h > 16384 || d > 64) {
                error = "--mode takes WIDTHxHEIGHTxBPP, for example 640x480x32";
                return false;
            }
            // The three fields are set only after every check has passed, so a refused mode leaves
            // the earlier preset in place.
            options.modeWidth = w;
            options.modeHeight = h;
            options.modeDepth = d;
        } else if (arg == "--record") {
            if (!value(options.recordFile)) return false;
        } else if (arg == "--codec") {
            if (!value(options.codec)) return false;
        } else if (arg == "--record-seconds") {
            if (!value(v)) return false;
            // ParseInt allows 0; this also refuses it, so the range is 1 to 1000000.
            if (!ParseInt(v, options.recordSeconds) || options.recordSeconds < 1) {
                error = "--record-seconds takes a whole number of seconds, at least 1";
                return false;
            }
        } else if (arg == "--record-music") {
            options.recordMusic = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            // The split is at the first dash: "10-20" gives 10 and 20, while "-5", "5-" and
            // "1-2-3" each leave an empty or dashed half that ParseInt refuses.
            auto dash = v.find('-');
            if (dash == std::string::npos || !ParseInt(v.substr(0, dash), options.firstFrame) ||
                !ParseInt(v.substr(dash + 1), options.lastFrame) || options.lastFrame < options.firstFrame) {
                error = "--frames takes A-B with 0 <= A <= B";
                return false;
            }
        } else if (arg == "--png-dir") {
            if (!value(options.pngDir)) return false;
        } else if (arg == "--log") {
            if (!value(options.logFile)) return false;
        } else if (arg == "--password-file") {
            if (!value(options.passwordFile)) return false;
        } else if (arg == "--profile") {
            if (!value(options.profileFile)) return false;
        } else if (arg == "--start-at") {
            if (!value(v)) return false;
            double seconds = 0.0;
            if (!ParseSeconds(v, seconds)) {
                error = "--start-at takes a show time in seconds from 0 to " +
                        std::to_string(static_cast<int>(kLatestShowTime)) + ", for example 12 or 12.5";
                return false;
            }
            options.startAt = seconds;
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            error = "unknown option " + arg;
            return false;
        } else if (!haveDir) {
            options.showDir = arg;
            haveDir = true;
        } else {
            error = "unexpected argument " + arg;
            return false;
        }
    }
    // The pair rules need the whole command line, which is why they run only after the loop.
    return CheckOptionPairs(options, error);
}

// A password file takes precedence over MIRAVELD_PASSWORD. Neither one leaves the password empty,
// which is accepted. The password is cleared first, so a failure never leaves a stale value
// behind.
bool LoadPassword(const std::string& passwordFile, bool requireShowForm, std::string& password, std::string& error)
{
    password.clear();
    if (!passwordFile.empty()) {
        // The file is read in binary, so a Windows line end arrives as "\r\n" and is stripped
        // below in two steps.
        std::ifstream in(passwordFile, std::ios::binary);
        if (!in) {
            error = "cannot read the password file " + passwordFile;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        password = text.str();
        // One trailing line end is not part of the password.
        if (!password.empty() && password.back() == '\n') password.pop_back();
        // Once the "\n" is gone, a "\r" before it goes too: "pw\r\n" gives "pw". A lone trailing
        // "\r" is also dropped, but "pw\n\n" keeps one "\n".
        if (!password.empty() && password.back() == '\r') password.pop_back();
    } else if (const char* env = std::getenv("MIRAVELD_PASSWORD")) {
        password = env;
    }
    // An empty password skips the form check even when the form is required. A refused password is
    // cleared again, so the caller never holds it.
    if (requireShowForm && !password.empty() && !IsShowPasswordForm(password)) {
        password.clear();
        error = "the archive password must be 0x followed by eight hexadecimal digits";
        return false;
    }
    return true;
}

// A single string literal that lives for the whole run; main prints it with fputs for --help and
// -h.
const char* UsageText()
{
    return "usage: miraveld [OPTIONS] [SHOW_DIR]          play the show in SHOW_DIR (default: .)\n"
           "       miraveld check [--werror] [OPTIONS] [SHOW_DIR]\n"
           "                                              compile the script, run .init headless, print the timeline;\n"
           "                                              --werror: exit 1 when the script has warnings\n"
           "       miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]\n"
           "                     [--password-file FILE] FILE_OR_FOLDER...\n"
           "                                              build a data archive\n"
           "       miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]\n"
           "                                              list or extract a data archive\n"
           "       miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]\n"
           "                                              print a 3DS scene as the engine loads it, as JSON\n"
           "       miraveld bake SCENE.3ds -o FILE.lm [OPTIONS]\n"
           "                                              bake the scene's lightmaps into FILE.lm and its atlases\n"
           "                                              FILE_0.tga, ... (options: miraveld bake --help)\n"
           "       miraveld procedures [NAME]             every script procedure (or the one named) with its parameters\n"
           "\n"
           "options of the player and check:\n"
           "  --headless             render offscreen: no window on screen, no dialog (its presets apply)\n"
           "  --no-dialog            Dialog() applies the presets instead of showing the dialog\n"
           "  --mode WxHxBPP         display mode preset (default 640x480x32)\n"
           "  --windowed             preset: play in a window\n"
           "  --fullscreen           preset: play full screen (the default)\n"
           "  --record FILE          record the show into FILE instead of techdemo.avi\n"
           "  --codec NAME           video encoder for recording, without the compressor dialog\n"
           "                         (mjpeg, the default; mpeg4, ffv1, huffyuv, libx264, rawvideo, ...)\n"
           "  --record-seconds N     record exactly N x 25 frames instead of stopping after 20 seconds\n"
           "  --record-music         put the show's music into the recording as its sound\n"
           "  --frames A-B           with --png-dir: run as a recording does and write frames A to B\n"
           "  --png-dir DIR          folder for the frames of --frames, as frame-NNNNN.png\n"
           "  --start-at SECONDS     begin at this show time: playing starts the clock and the music there;\n"
           "                         --frames and recordings start at the frame nearest to it (frame N is\n"
           "                         drawn after N steps of 0.04 s, as a whole run counts them), which keeps\n"
           "                         its number, and their 20-second or --record-seconds length counts from it\n"
           "  --preview              play in a window with authoring keys: Space pause, Left/Right -/+5 s,\n"
           "                         Page Up/Down -/+30 s, Home back to 0, Shift+Left/Right one frame (pauses),\n"
           "                         R reload the script, H the HUD, Escape end\n"
           "  --watch                with --preview: reload when script.txt or a file the show read changes\n"
           "  --log FILE             keep the engine's log in FILE (- for standard error)\n"
           "  --profile FILE         time every call of every frame (CPU, and GL where the driver can) into\n"
           "                         FILE as CSV, and print a table per procedure at the end\n"
           "  --password-file FILE   archive password (otherwise MIRAVELD_PASSWORD)\n"
           "  --help                 this text\n";
}

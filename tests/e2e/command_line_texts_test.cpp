// Every usage and error text of the command line, word for word, with its
// exit code: the player's options, each command's mistakes and answers, the
// help texts. Users, scripts and the README rely on them as they stand.
// The cases run in order in one folder (pack writes the archive unpack
// reads); {examples} stands for the examples' folder, {dir} for that
// folder, {threads} for the cores the bake help counts.
#include "support/run_binary.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Checks every usage, error and help text of the command line, word for word, together with its
// exit code. Each Case holds the arguments as they would follow the binary on a command line, the
// expected exit code, and the whole expected standard output and standard error, where an empty
// string means the stream must stay empty. A single test runs the built binary once per case, in
// table order, inside one temporary folder. Placeholders in the arguments and in both expected
// texts are filled in first. Order matters because the folder is shared: a pack case writes x.dat,
// and later unpack cases list and extract from it.
struct Case {
    const char* args;
    int exitCode;
    const char* out;
    const char* err;
};

// `miraveld --help`.
constexpr const char* kUsage = R"T(usage: miraveld [OPTIONS] [SHOW_DIR]          play the show in SHOW_DIR (default: .)
       miraveld check [--werror] [OPTIONS] [SHOW_DIR]
                                              compile the script, run .init headless, print the timeline;
                                              --werror: exit 1 when the script has warnings
       miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
                                              build a data archive
       miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]
                                              list or extract a data archive
       miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
                                              print a 3DS scene as the engine loads it, as JSON
       miraveld bake SCENE.3ds -o FILE.lm [OPTIONS]
                                              bake the scene's lightmaps into FILE.lm and its atlases
                                              FILE_0.tga, ... (options: miraveld bake --help)
       miraveld procedures [NAME]             every script procedure (or the one named) with its parameters
       miraveld publish SHOW_DIR -o SITE_DIR [--password-file FILE] [--serve [PORT]]
                                              write a web site that plays the show in a browser
                                              (options: miraveld publish --help)

options of the player and check:
  --headless             render offscreen: no window on screen, no dialog (its presets apply)
  --no-dialog            Dialog() applies the presets instead of showing the dialog
  --mode WxHxBPP         display mode preset (default 640x480x32)
  --windowed             preset: play in a window
  --fullscreen           preset: play full screen (the default)
  --record FILE          record the show into FILE instead of techdemo.avi: the whole window, in the
                         container its name ends in (.mp4: H.264 and AAC; .mkv: H.264 and FLAC;
                         .webm: VP9 and Opus; .avi: MJPEG and PCM)
  --codec NAME           video encoder for recording, without the compressor dialog
                         (mjpeg, mpeg4, ffv1, huffyuv, libx264, libvpx-vp9, rawvideo, ...)
  --record-band          with --record: record only the letterbox band the show draws in
  --record-fps N         frames a second of recordings and --frames, 1 to 240 (default 25)
  --record-seconds N     record exactly N seconds of frames instead of stopping after 20 seconds
  --record-music         put the show's music into the recording as its sound
  --frames A-B           with --png-dir: run as a recording does and write frames A to B
  --png-dir DIR          folder for the frames of --frames, as frame-NNNNN.png
  --start-at SECONDS     begin at this show time: playing starts the clock and the music there;
                         --frames and recordings start at the frame nearest to it (at 25 frames a
                         second frame N is drawn after N steps of 0.04 s, as a whole run counts
                         them; at another --record-fps at N / rate), which keeps its number, and
                         their 20-second or --record-seconds length counts from it
  --preview              play in a window with authoring keys: Space pause, Left/Right -/+5 s,
                         Page Up/Down -/+30 s, Home back to 0, Shift+Left/Right one frame (pauses),
                         R reload the script, H the HUD, Escape end
  --watch                with --preview: reload when script.txt or a file the show read changes
  --log FILE             keep the engine's log in FILE (- for standard error)
  --profile FILE         time every call of every frame (CPU, and GL where the driver can) into
                         FILE as CSV, and print a table per procedure at the end
  --password-file FILE   archive password (otherwise MIRAVELD_PASSWORD)
  --gl desktop|es        draw on desktop OpenGL (the default) or on OpenGL ES 3.0, as phones, small
                         boards and browsers offer it (otherwise MIRAVELD_GL)
  --help                 this text
)T";

// `miraveld bake --help`.
constexpr const char* kBakeHelp = R"T(usage: miraveld bake SCENE.3ds -o FILE.lm [OPTIONS]
Bakes the light of a 3DS scene's omni lights and ambient colour into lightmaps, as the
light-map renderer draws the scene at frame 0, and writes FILE.lm (the layout
SceneLoadLightMapNew reads) with its atlas images FILE_0.tga, FILE_1.tga, ... beside it.
Lengths are in scene units (the file's divided by 50).

  -o, --output FILE        the lightmap file to write (required)
  --density D              texels per scene unit (default 16)
  --min-side N             smallest side of a face's lightmap in texels (default 2)
  --max-side N             largest side (default 128); a larger face gets fewer texels per unit
  --gutter N               texels repeating each face's edge round its lightmap, at least 2
                           (default 2)
  --atlas-size N           side of the atlas images, a power of two from 64 to 4096
                           (default 512); the last is cut to the lowest power-of-two
                           height that holds its faces; a face too large for one gets fewer texels
  --falloff KIND           how light fades with the distance d from it (default none):
                             none            not at all, as the lit mode's lights
                             linear          1 - d/D, and nothing beyond D
                             inverse-square  1 / (1 + (d/D)^2): half at D
  --falloff-distance D     the distance D of --falloff (default 10)
  --no-shadows             light every face as if nothing stood in the way
  --samples N              shadow rays per light and texel (default 1: hard shadows
                           from the light's centre); more give soft shadows
  --light-radius R         radius of the sphere the samples are spread over (default 0)
  --threads N              threads shading faces (default: the cores, here {threads})
  --help                   this text
)T";

// `miraveld publish --help`.
constexpr const char* kPublishHelp = R"T(usage: miraveld publish SHOW_DIR -o SITE_DIR [--password-file FILE] [--serve [PORT]]
Writes a static web site that plays the show in SHOW_DIR in a browser: the web player
(index.html, page.js, miraveld.js, miraveld.wasm from `make web`, or from MIRAVELD_WEB_PLAYER),
the files the show reads under show/, and site.json. The show's .init is run headless
as `miraveld check` runs it: a show that fails the check is not published, and SITE_DIR
is then left as it was. Files of SITE_DIR that publish did not write stay. Serve the site
from any static web host; opened as a local file, index.html cannot load the show.

  -o SITE_DIR              the folder to write the site into (required)
  --password-file FILE     the archive password (otherwise MIRAVELD_PASSWORD), kept in site.json:
                           whoever has the site can read the show's data
  --serve [PORT]           then serve the site on http://127.0.0.1:PORT/ until Ctrl+C
                           (default 8000; 0: any free port)
  --help                   this text
)T";

// Exit code 0 marks help and success, 2 a usage mistake, and 1 a failure at run time such as a
// missing file or entry. Pairs of cases pin down the order in which options are read, so
// reordering them changes the expected text. For example, "--mode bad --bogus" reports the mode
// and "--bogus --mode bad" reports the unknown option. "bake --bogus --help" fails with 2, yet
// "bake a.3ds --help --bogus" prints the help. "pack -o x.dat --store a.txt" must come before the
// "unpack ... x.dat" cases. "--start-at 12" begins at frame 300, which is 12 s at the default 25
// frames a second, so "--frames 0-10" starts too early.
const Case kCases[] = {
    {R"T(--help)T", 0,
     kUsage,
     ""},
    {R"T(-h)T", 0,
     kUsage,
     ""},
    {R"T(check --help)T", 0,
     kUsage,
     ""},
    {R"T(pack -o --help)T", 0,
     kUsage,
     ""},
    {R"T(unpack --list -h)T", 0,
     kUsage,
     ""},
    {R"T(scene --help)T", 0,
     kUsage,
     ""},
    {R"T(procedures --help)T", 0,
     kUsage,
     ""},
    {R"T(bake --help)T", 0,
     kBakeHelp,
     ""},
    {R"T(bake -h)T", 0,
     kBakeHelp,
     ""},
    {R"T(bake --bogus --help)T", 2,
     "",
     R"T(miraveld bake: unknown option --bogus (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds --help --bogus)T", 0,
     kBakeHelp,
     ""},
    {R"T(pakc)T", 2,
     "",
     R"T(miraveld: unknown command 'pakc' (did you mean pack?)
)T"},
    {R"T(chek)T", 2,
     "",
     R"T(miraveld: unknown command 'chek' (did you mean check?)
)T"},
    {R"T(bak x)T", 2,
     "",
     R"T(miraveld: unknown command 'bak' (did you mean bake?)
)T"},
    {R"T(--bogus)T", 2,
     "",
     R"T(miraveld: unknown option --bogus (see miraveld --help)
)T"},
    {R"T(-)T", 1,
     "",
     R"T(miraveld: cannot enter the show folder -: No such file or directory
)T"},
    {R"T(--log)T", 2,
     "",
     R"T(miraveld: option --log needs a value (see miraveld --help)
)T"},
    {R"T(--mode)T", 2,
     "",
     R"T(miraveld: option --mode needs a value (see miraveld --help)
)T"},
    {R"T(--mode 640x480)T", 2,
     "",
     R"T(miraveld: --mode takes WIDTHxHEIGHTxBPP, for example 640x480x32 (see miraveld --help)
)T"},
    {R"T(--mode axbxc)T", 2,
     "",
     R"T(miraveld: --mode takes WIDTHxHEIGHTxBPP, for example 640x480x32 (see miraveld --help)
)T"},
    {R"T(--mode 640x480x32x1)T", 2,
     "",
     R"T(miraveld: --mode takes WIDTHxHEIGHTxBPP, for example 640x480x32 (see miraveld --help)
)T"},
    {R"T(--mode 0x480x32)T", 2,
     "",
     R"T(miraveld: --mode takes WIDTHxHEIGHTxBPP, for example 640x480x32 (see miraveld --help)
)T"},
    {R"T(--record-fps 0)T", 2,
     "",
     R"T(miraveld: --record-fps takes a whole number of frames a second, 1 to 240 (see miraveld --help)
)T"},
    {R"T(--record-fps 241)T", 2,
     "",
     R"T(miraveld: --record-fps takes a whole number of frames a second, 1 to 240 (see miraveld --help)
)T"},
    {R"T(--record-band)T", 2,
     "",
     R"T(miraveld: --record-band goes with --record (see miraveld --help)
)T"},
    {R"T(--gl gles)T", 2,
     "",
     R"T(miraveld: --gl takes desktop or es (see miraveld --help)
)T"},
    {R"T(--record-seconds 0)T", 2,
     "",
     R"T(miraveld: --record-seconds takes a whole number of seconds, at least 1 (see miraveld --help)
)T"},
    {R"T(--record-seconds x)T", 2,
     "",
     R"T(miraveld: --record-seconds takes a whole number of seconds, at least 1 (see miraveld --help)
)T"},
    {R"T(--record-seconds 1.5)T", 2,
     "",
     R"T(miraveld: --record-seconds takes a whole number of seconds, at least 1 (see miraveld --help)
)T"},
    {R"T(--record-seconds 2000000)T", 2,
     "",
     R"T(miraveld: --record-seconds takes a whole number of seconds, at least 1 (see miraveld --help)
)T"},
    {R"T(--frames 5-2)T", 2,
     "",
     R"T(miraveld: --frames takes A-B with 0 <= A <= B (see miraveld --help)
)T"},
    {R"T(--frames 3)T", 2,
     "",
     R"T(miraveld: --frames takes A-B with 0 <= A <= B (see miraveld --help)
)T"},
    {R"T(--frames 0-1)T", 2,
     "",
     R"T(miraveld: --frames and --png-dir go together (see miraveld --help)
)T"},
    {R"T(--png-dir out)T", 2,
     "",
     R"T(miraveld: --frames and --png-dir go together (see miraveld --help)
)T"},
    {R"T(--frames -1-3 --png-dir out)T", 2,
     "",
     R"T(miraveld: --frames takes A-B with 0 <= A <= B (see miraveld --help)
)T"},
    {R"T(--watch)T", 2,
     "",
     R"T(miraveld: --watch goes with --preview (see miraveld --help)
)T"},
    {R"T(--preview --headless)T", 2,
     "",
     R"T(miraveld: --preview needs a window to take its keys: it does not go with --headless (see miraveld --help)
)T"},
    {R"T(--preview --record a.avi)T", 2,
     "",
     R"T(miraveld: --preview plays in real time: it does not go with --record or --frames (see miraveld --help)
)T"},
    {R"T(--preview --frames 0-0 --png-dir out)T", 2,
     "",
     R"T(miraveld: --preview plays in real time: it does not go with --record or --frames (see miraveld --help)
)T"},
    {R"T(--preview --profile p.csv)T", 2,
     "",
     R"T(miraveld: --profile measures play and recording: it does not go with --preview (see miraveld --help)
)T"},
    {R"T(--preview --fullscreen)T", 2,
     "",
     R"T(miraveld: --preview plays in a window: it does not go with --fullscreen (see miraveld --help)
)T"},
    {R"T(--start-at -1)T", 2,
     "",
     R"T(miraveld: --start-at takes a show time in seconds from 0 to 86400, for example 12 or 12.5 (see miraveld --help)
)T"},
    {R"T(--start-at abc)T", 2,
     "",
     R"T(miraveld: --start-at takes a show time in seconds from 0 to 86400, for example 12 or 12.5 (see miraveld --help)
)T"},
    {R"T(--start-at 1e9)T", 2,
     "",
     R"T(miraveld: --start-at takes a show time in seconds from 0 to 86400, for example 12 or 12.5 (see miraveld --help)
)T"},
    {R"T(--start-at nan)T", 2,
     "",
     R"T(miraveld: --start-at takes a show time in seconds from 0 to 86400, for example 12 or 12.5 (see miraveld --help)
)T"},
    {R"T(--start-at 12 --frames 0-10 --png-dir out)T", 2,
     "",
     R"T(miraveld: --frames 0-10 starts before frame 300, where --start-at begins (see miraveld --help)
)T"},
    {R"T(one two)T", 2,
     "",
     R"T(miraveld: unexpected argument two (see miraveld --help)
)T"},
    {R"T(--werror)T", 2,
     "",
     R"T(miraveld: unknown option --werror (see miraveld --help)
)T"},
    {R"T(--mode bad --bogus)T", 2,
     "",
     R"T(miraveld: --mode takes WIDTHxHEIGHTxBPP, for example 640x480x32 (see miraveld --help)
)T"},
    {R"T(--bogus --mode bad)T", 2,
     "",
     R"T(miraveld: unknown option --bogus (see miraveld --help)
)T"},
    {R"T(missing-show)T", 1,
     "",
     R"T(miraveld: cannot enter the show folder missing-show: No such file or directory
)T"},
    {R"T(--password-file missing.txt {examples}/pictures)T", 1,
     "",
     R"T(miraveld: cannot read the password file {dir}/missing.txt
)T"},
    {R"T(check --bogus)T", 2,
     "",
     R"T(miraveld check: unknown option --bogus (see miraveld --help)
)T"},
    {R"T(check --werror --bogus)T", 2,
     "",
     R"T(miraveld check: unknown option --bogus (see miraveld --help)
)T"},
    {R"T(check --log)T", 2,
     "",
     R"T(miraveld check: option --log needs a value (see miraveld --help)
)T"},
    {R"T(check a b)T", 2,
     "",
     R"T(miraveld check: unexpected argument b (see miraveld --help)
)T"},
    {R"T(check --frames 3)T", 2,
     "",
     R"T(miraveld check: --frames takes A-B with 0 <= A <= B (see miraveld --help)
)T"},
    {R"T(check missing-show)T", 1,
     "",
     R"T(miraveld check: cannot enter the show folder missing-show: No such file or directory
)T"},
    {R"T(check {examples}/pictures)T", 0,
     R"T(calls 7 parts 5
part 0 0 100: Clear:14[0] OsciFloat:16[1] TexPlaneFade:17[2]
part 1 100 300: Clear:14[0] TexPlaneShow:18[2]
part 2 300 400: Clear:14[0] TexPlaneShow:20[2]
part 3 400 600: Clear:14[0] TexPlaneShow:20[2] TexPlaneFadeIn:21[3]
part 4 600 800: Clear:14[0] TexPlaneShow:20[2] PlaneFade:25[4]
)T",
     ""},
    {R"T(check --werror {examples}/pictures)T", 0,
     R"T(calls 7 parts 5
part 0 0 100: Clear:14[0] OsciFloat:16[1] TexPlaneFade:17[2]
part 1 100 300: Clear:14[0] TexPlaneShow:18[2]
part 2 300 400: Clear:14[0] TexPlaneShow:20[2]
part 3 400 600: Clear:14[0] TexPlaneShow:20[2] TexPlaneFadeIn:21[3]
part 4 600 800: Clear:14[0] TexPlaneShow:20[2] PlaneFade:25[4]
)T",
     ""},
    {R"T(pack)T", 2,
     "",
     R"T(miraveld pack: no archive named (-o ARCHIVE)
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack -o)T", 2,
     "",
     R"T(miraveld pack: -o needs a file name
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack -o x.dat)T", 2,
     "",
     R"T(miraveld pack: nothing to pack
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack --bogus)T", 2,
     "",
     R"T(miraveld pack: unknown option --bogus
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack --audio)T", 2,
     "",
     R"T(miraveld pack: --audio takes auto or off
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack --audio maybe)T", 2,
     "",
     R"T(miraveld pack: --audio takes auto or off
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack --password-file)T", 2,
     "",
     R"T(miraveld pack: --password-file needs a file name
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack a.txt)T", 2,
     "",
     R"T(miraveld pack: no archive named (-o ARCHIVE)
usage: miraveld pack -o ARCHIVE [--store] [--solid] [--audio auto|off] [--rar-marker]
                     [--password-file FILE] FILE_OR_FOLDER...
)T"},
    {R"T(pack -o x.dat missing)T", 1,
     "",
     R"T(miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): the archive is not encrypted
miraveld pack: cannot read missing: no such file or folder
)T"},
    {R"T(pack -o x.dat -- --store)T", 1,
     "",
     R"T(miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): the archive is not encrypted
miraveld pack: cannot read --store: no such file or folder
)T"},
    {R"T(pack -o x.dat --store a.txt)T", 0,
     R"T(1 files, 6 bytes packed into 6
)T",
     R"T(miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): the archive is not encrypted
)T"},
    {R"T(pack -o y.dat --solid --audio off --rar-marker a.txt)T", 0,
     R"T(1 files, 6 bytes packed into 23
)T",
     R"T(miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): the archive is not encrypted
)T"},
    {R"T(pack -o z.dat - a.txt)T", 1,
     "",
     R"T(miraveld pack: warning: no password set (--password-file or MIRAVELD_PASSWORD): the archive is not encrypted
miraveld pack: cannot read -: no such file or folder
)T"},
    {R"T(unpack)T", 2,
     "",
     R"T(miraveld unpack: no archive named
usage: miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]
)T"},
    {R"T(unpack --bogus)T", 2,
     "",
     R"T(miraveld unpack: unknown option --bogus
usage: miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]
)T"},
    {R"T(unpack -o)T", 2,
     "",
     R"T(miraveld unpack: -o needs a value
usage: miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]
)T"},
    {R"T(unpack --password-file)T", 2,
     "",
     R"T(miraveld unpack: --password-file needs a value
usage: miraveld unpack [--list] [-o DIR] [--password-file FILE] ARCHIVE [NAME...]
)T"},
    {R"T(unpack --list missing.dat)T", 1,
     "",
     R"T(miraveld unpack: cannot read missing.dat: No such file or directory
)T"},
    {R"T(unpack --list x.dat)T", 0,
     R"T(    packed   unpacked  meth  fl  name
         6          6  0x30  --  a.txt
)T",
     ""},
    {R"T(unpack --list x.dat --weird)T", 1,
     R"T(    packed   unpacked  meth  fl  name
         6          6  0x30  --  a.txt
)T",
     R"T(miraveld unpack: --weird: no such entry
)T"},
    {R"T(unpack -o out x.dat a.txt)T", 0,
     "",
     ""},
    {R"T(unpack -o out x.dat nothing)T", 1,
     "",
     R"T(miraveld unpack: nothing: no such entry
)T"},
    {R"T(scene)T", 2,
     "",
     R"T(miraveld scene: no scene file given
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene --frames)T", 2,
     "",
     R"T(miraveld scene: --frames needs a value
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene --log)T", 2,
     "",
     R"T(miraveld scene: --log needs a value
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene a.3ds --frames x)T", 2,
     "",
     R"T(miraveld scene: --frames takes frame numbers separated by commas
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene a.3ds --frames 1,,2)T", 2,
     "",
     R"T(miraveld scene: --frames takes frame numbers separated by commas
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene a.3ds b.3ds)T", 2,
     "",
     R"T(miraveld scene: unexpected argument b.3ds
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene --bogus)T", 2,
     "",
     R"T(miraveld scene: unexpected argument --bogus
usage: miraveld scene FILE [--frames F1,F2,...] [--log LOGFILE]
)T"},
    {R"T(scene missing.3ds)T", 1,
     "",
     R"T(WARNING: missing.3ds: no such file in the show folder
miraveld scene: cannot read missing.3ds
)T"},
    {R"T(scene -x)T", 1,
     "",
     R"T(WARNING: -x: no such file in the show folder
miraveld scene: cannot read -x
)T"},
    {R"T(bake)T", 2,
     "",
     R"T(miraveld bake: no scene file given (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds)T", 2,
     "",
     R"T(miraveld bake: no output given (-o FILE.lm) (see miraveld bake --help)
)T"},
    {R"T(bake -o x.lm)T", 2,
     "",
     R"T(miraveld bake: no scene file given (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o)T", 2,
     "",
     R"T(miraveld bake: -o needs a value (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --density x)T", 2,
     "",
     R"T(miraveld bake: --density takes a number, not x (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --density +2)T", 2,
     "",
     R"T(miraveld bake: --density takes a number, not +2 (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --falloff bogus)T", 2,
     "",
     R"T(miraveld bake: --falloff takes none, linear or inverse-square, not bogus (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --bogus 1)T", 2,
     "",
     R"T(miraveld bake: unknown option --bogus (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --bogus)T", 2,
     "",
     R"T(miraveld bake: --bogus needs a value (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds b.3ds)T", 2,
     "",
     R"T(miraveld bake: unexpected argument b.3ds (one scene at a time) (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --atlas-size 100)T", 2,
     "",
     R"T(miraveld bake: the atlas size must be a power of two from 64 to 4096 (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --gutter 1)T", 2,
     "",
     R"T(miraveld bake: the gutter must be 2 to 64 texels (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --threads 0)T", 2,
     "",
     R"T(miraveld bake: the threads must be 1 to 256 (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --samples 0)T", 2,
     "",
     R"T(miraveld bake: the samples must be 1 to 4096 (see miraveld bake --help)
)T"},
    {R"T(bake a.3ds -o x.lm --no-shadows)T", 1,
     "",
     R"T(miraveld bake: cannot read a.3ds: No such file or directory
)T"},
    {R"T(bake - -o x.lm)T", 1,
     "",
     R"T(miraveld bake: cannot read -: No such file or directory
)T"},
    {R"T(procedures Clear)T", 0,
     R"T(Clear()
  clear the whole window (colour, depth, stencil)
  result: none
)T",
     ""},
    {R"T(procedures Clear Flush)T", 2,
     "",
     R"T(miraveld procedures: takes at most one procedure name (see miraveld --help)
)T"},
    {R"T(procedures --all)T", 2,
     "",
     R"T(miraveld procedures: takes at most one procedure name (see miraveld --help)
)T"},
    {R"T(procedures clear)T", 2,
     "",
     R"T(miraveld procedures: unknown procedure 'clear' (did you mean Clear?)
)T"},
    {R"T(procedures -)T", 2,
     "",
     R"T(miraveld procedures: takes at most one procedure name (see miraveld --help)
)T"},
    {R"T(procedures Nothing)T", 2,
     "",
     R"T(miraveld procedures: unknown procedure 'Nothing' (did you mean nothing?)
)T"},
    {R"T(publish --help)T", 0,
     kPublishHelp,
     ""},
    {R"T(publish -h)T", 0,
     kPublishHelp,
     ""},
    {R"T(publish)T", 2,
     "",
     R"T(miraveld publish: no show folder given (see miraveld publish --help)
)T"},
    {R"T(publish a)T", 2,
     "",
     R"T(miraveld publish: no site folder given (-o SITE_DIR) (see miraveld publish --help)
)T"},
    {R"T(publish -o)T", 2,
     "",
     R"T(miraveld publish: -o needs a value (see miraveld publish --help)
)T"},
    {R"T(publish a b -o s)T", 2,
     "",
     R"T(miraveld publish: unexpected argument b (see miraveld publish --help)
)T"},
    {R"T(publish --bogus)T", 2,
     "",
     R"T(miraveld publish: unknown option --bogus (see miraveld publish --help)
)T"},
    {R"T(publish a -o s --serve 70000)T", 2,
     "",
     R"T(miraveld publish: --serve takes a port from 0 to 65535, not 70000 (see miraveld publish --help)
)T"},
    {R"T(publish a -o s --serve x)T", 2,
     "",
     R"T(miraveld publish: unexpected argument x (see miraveld publish --help)
)T"},
    {R"T(publsh)T", 2,
     "",
     R"T(miraveld: unknown command 'publsh' (did you mean publish?)
)T"},
};

// Replaces the placeholders of one case text. Every {examples} becomes the source tree's examples
// folder, but only the first {dir} and the first {threads} are replaced, since each text in the
// table holds at most one of them. The lengths 10, 5 and 9 are the lengths of the placeholder
// strings themselves.
std::string Filled(std::string text, const std::string& dir)
{
    // MIRAVELD_SOURCE_DIR is a compile-time definition. Through it, "check {examples}/pictures"
    // runs on the example show in the source tree, wherever the test itself runs.
    const std::string examples = std::string(MIRAVELD_SOURCE_DIR) + "/examples";
    // Each pass searches again from the start of the text, and the loop ends when no "{examples}"
    // is left. It only ends if the inserted path does not itself contain that placeholder.
    for (std::size_t at; (at = text.find("{examples}")) != std::string::npos;) text.replace(at, 10, examples);
    // {dir} shows up only in expected error texts, such as the password-file case. There the
    // binary prints the missing file as an absolute path under the folder the command runs in.
    if (std::size_t at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, dir);
    // hardware_concurrency may return 0 when the count is unknown, so the expected bake help shows
    // at least 1. The binary must print the same count for the help text to match: with 8 cores
    // the line reads "(default: the cores, here 8)".
    if (std::size_t at = text.find("{threads}"); at != std::string::npos)
        text.replace(at, 9, std::to_string(std::max(1u, std::thread::hardware_concurrency())));
    // The text comes back with its placeholders replaced. A text without any placeholder, which is
    // most of the table, is returned unchanged.
    return text;
}

// Runs every case and compares its exit code and both streams in full. The folder carries state
// from one case to the next, so a failing pack case can make the later unpack cases fail as well.
TEST(CommandLineTexts, StayWordForWord)
{
    // One temporary folder serves every case. It is the working directory of each command and the
    // place where pack writes x.dat, y.dat and z.dat, and where unpack extracts into out/.
    TempDir dir;
    // "hello\n" is 6 bytes. That size appears in the expected texts "1 files, 6 bytes packed into
    // 6" and in the 6 packed and 6 unpacked bytes the listing shows for the stored a.txt.
    dir.Write("a.txt", "hello\n");
    // Cases run strictly in table order. Moving a case can break the cases after it when they read
    // files it writes, or expect files it must not have written yet.
    for (const Case& c : kCases) {
        // Adds the case's arguments to each failure message, so a mismatch in the shared loop
        // names the case that produced it.
        SCOPED_TRACE(c.args);
        // The password is the installation's: none here.
        const std::string folder = std::filesystem::canonical(dir.Path()).string();
        // "env -u MIRAVELD_PASSWORD" removes any password from the child's environment. That keeps
        // the "no password set" warning of pack and the unencrypted x.dat the same on every
        // machine. The binary path is wrapped in single quotes, while the filled arguments are
        // appended as they stand, so their spaces separate arguments. The folder is passed as the
        // directory the command runs in.
        RunResult r =
            RunCommand(std::string("env -u MIRAVELD_PASSWORD '") + MIRAVELD_BINARY + "' " + Filled(c.args, folder), folder);
        // EXPECT rather than ASSERT, so a mismatch is reported and the loop still runs the
        // remaining cases.
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Standard output is compared whole, with its final newline. Tables such as the unpack
        // listing and the check timeline must match space for space.
        EXPECT_EQ(r.out, Filled(c.out, folder));
        // Standard error is compared whole as well. Cases where a warning comes before an error,
        // as in the pack cases, therefore fix the order and count of the lines.
        EXPECT_EQ(r.err, Filled(c.err, folder));
    }
}

}  // namespace

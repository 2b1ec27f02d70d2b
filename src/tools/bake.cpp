// `miraveld bake SCENE -o FILE.lm [options]`: bakes the light of a 3DS
// scene into lightmaps (bake/lightmap_baker.h) and writes them as a
// lightmap file of the named layout with its atlas images beside it:
// FILE.lm, FILE_0.tga, FILE_1.tga, ... The records name the images without
// folder and ".tga", so SceneLoadLightMapNew(scene, "FILE.lm", "") finds
// them when all sit in the show folder. Outputs are replaced only once every
// one of them is written; a failure leaves the old ones as they were.
#include "tools/tools.h"

#include "bake/lightmap_baker.h"
#include "common/byte_writer.h"
#include "common/file_replacement.h"
#include "datalib/datalib.h"
#include "media/tga_writer.h"
#include "scene/lightmap_writer.h"
#include "scene/scene.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The parsed command line: ParseBakeArguments fills it, and RunBake reads `help` before it looks
// at anything else.
struct BakeCommand {
    std::string scene;
    std::string output;
    BakeSettings settings;
    bool help = false;
};

// hardware_concurrency may report 0 when the core count is unknown, and then one thread is used.
int DefaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

// Formats a default for the help text with %g, so 0.5 prints as "0.5" and 2.0 as "2".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Reads bake's words into `command`; the problem, or empty.
std::string ParseBakeArguments(const std::vector<std::string>& args, BakeCommand& command)
{
    BakeSettings& s = command.settings;
    // Set before the options are read, so that a --threads option overrides it.
    s.threads = DefaultThreads();
    // Called by ReadCommandLine for each word it reads. An empty option means an operand, the
    // scene. It returns the problem with that word, or an empty string. An option not matched here
    // leaves ok true and returns empty.
    auto read = [&](std::string_view option, const std::string& value) -> std::string {
        bool ok = true;
        if (option.empty()) {
            command.scene = value;
        } else if (option == "--help" || option == "-h") {
            command.help = true;
        } else if (option == "--no-shadows") {
            s.shadows = false;
        } else if (option == "-o") {
            command.output = value;
        } else if (option == "--density") {
            ok = ParseNumber(value, s.density);
        } else if (option == "--min-side") {
            ok = ParseNumber(value, s.minSide);
        } else if (option == "--max-side") {
            ok = ParseNumber(value, s.maxSide);
        } else if (option == "--gutter") {
            ok = ParseNumber(value, s.gutter);
        } else if (option == "--atlas-size") {
            ok = ParseNumber(value, s.atlasSize);
        } else if (option == "--falloff") {
            if (value == "none") {
                s.falloff = Falloff::None;
            } else if (value == "linear") {
                s.falloff = Falloff::Linear;
            } else if (value == "inverse-square") {
                s.falloff = Falloff::InverseSquare;
            } else {
                return "--falloff takes none, linear or inverse-square, not " + value;
            }
        } else if (option == "--falloff-distance") {
            ok = ParseNumber(value, s.falloffDistance);
        } else if (option == "--samples") {
            ok = ParseNumber(value, s.samples);
        } else if (option == "--light-radius") {
            ok = ParseNumber(value, s.lightRadius);
        } else if (option == "--threads") {
            ok = ParseNumber(value, s.threads);
        }
        // For example, "--density abc" gives "--density takes a number, not abc".
        return ok ? std::string() : std::string(option) + " takes a number, not " + value;
    };
    // A help request returns at once, even with no scene or output given, so RunBake can print the
    // help in place of an error.
    if (std::string problem = ReadCommandLine(BakeCommandLine(), args, read); !problem.empty() || command.help)
        return problem;
    if (command.scene.empty()) return "no scene file given";
    if (command.output.empty()) return "no output given (-o FILE.lm)";
    // The settings are checked only after both names are known to be present.
    return CheckBakeSettings(s);
}

// The atlas images' names, as the records name them, for `count` atlases;
// empty with `error` set when one is not a name the show can load.
std::vector<std::string> AtlasNames(const fs::path& output, std::size_t count, std::string& error)
{
    // Names the atlases after the output's stem: an output of out/hall.lm gives hall_0, hall_1,
    // and so on. Each name must fit the lightmap record's name field. It must also read back
    // through SplitDataName as one unchanged file name, or the show could not find it.
    std::vector<std::string> names;
    const std::string stem = output.stem().string();
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = stem + "_" + std::to_string(i);
        if (name.size() > kMaxLightMapImageName) {
            error = "the atlas name " + name + " is longer than the " + std::to_string(kMaxLightMapImageName) +
                    " bytes a lightmap file holds; choose a shorter output name";
            return {};
        }
        // The show looks the image up by this name in its own folder.
        std::vector<std::string> parts;
        if (!SplitDataName(name + ".tga", parts) || parts.size() != 1 || parts[0] != name + ".tga") {
            error = "the atlas name " + name + " is not a plain file name the show can load";
            return {};
        }
        names.push_back(std::move(name));
    }
    return names;
}

// The scene file's bytes, or nullopt with `error` set.
std::optional<std::vector<std::uint8_t>> ReadSceneFile(const std::string& path, std::string& error)
{
    std::error_code ec;
    // A folder is caught first so it gets its own message; the error code is ignored, and a path
    // that does not exist falls through to the open below and its errno text.
    if (fs::is_directory(path, ec)) {
        error = "cannot read " + path + ": it is a folder";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Reads the whole file; bad() tells a failed read apart from the normal end of the file.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return bytes;
}

// Loads the scene as the engine does; false with `error` set for a file that
// is not a whole 3DS scene or holds nothing to bake.
bool LoadBakeScene(const std::string& path, Scene& scene, std::string& error)
{
    std::optional<std::vector<std::uint8_t>> bytes = ReadSceneFile(path, error);
    if (!bytes) return false;
    // Only the file's base name is stored, without its folder.
    scene.fileName = fs::path(path).filename().string();
    if (!ReadSceneData(scene, std::move(*bytes))) {
        error = path + " is " + kNotASceneFile;
        return false;
    }
    // A scene that reads but reports a defect is refused rather than baked in part.
    if (!scene.defect.empty()) {
        error = path + " is damaged: " + scene.defect;
        return false;
    }
    if (scene.objects.empty()) {
        error = path + " has no mesh objects";
        return false;
    }
    bool anyFaces = false;
    for (const SceneObject& object : scene.objects) {
        // An object with faces in its file but none loaded has no mapping coordinates. It only
        // draws a warning, since other objects can still be baked; the bake fails below only when
        // no object has any faces.
        if (object.faces.empty() && object.faceCount > 0)
            std::fprintf(stderr,
                         "miraveld bake: warning: object %.*s has no mapping coordinates; the light-map renderer "
                         "does not draw it, so it gets no lightmap and casts no shadow\n",
                         static_cast<int>(object.name.size()), object.name.data());
        anyFaces |= !object.faces.empty();
    }
    if (!anyFaces) {
        error = path + " has no faces the light-map renderer draws (no mesh object with mapping coordinates)";
        return false;
    }
    return true;
}

// Starts a replacement of `target` and writes `bytes` into it.
bool WriteReplacement(FileReplacement& replacement, const fs::path& target, const std::vector<std::uint8_t>& bytes,
                      std::string& error)
{
    // Writes into the replacement's temporary file, not the target, which stays as it was until
    // Commit. The result of fclose counts too, so a failed final flush also fails the write. The
    // message takes errno from whichever of fopen, fwrite or fclose failed.
    if (!replacement.Begin(target, error)) return false;
    std::FILE* out = std::fopen(replacement.TemporaryPath().c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) error = "cannot write " + target.string() + ": " + std::strerror(errno);
    return ok;
}

// The lightmap file's records, one per baked face.
std::vector<std::uint8_t> LightMapFileBytes(const BakedScene& baked, const std::vector<std::string>& names)
{
    ByteWriter out;
    for (const BakedFace& face : baked.faces) {
        // The record names the atlas by index into `names`, which AtlasNames made for exactly
        // baked.atlases.size() atlases.
        NamedLightMapRecord record{face.object, face.face, face.colour, names[std::size_t(face.atlas)], {}};
        // Copies the six uv values as one run of floats, starting at the first corner's first
        // coordinate.
        std::copy(&face.uv[0][0], &face.uv[0][0] + 6, &record.uv[0][0]);
        WriteNamedLightMapRecord(out, record);  // the names are checked already
    }
    return out.bytes;
}

// Writes the atlases and the lightmap file, then puts them all in place.
bool WriteBakeOutputs(const fs::path& output, const BakedScene& baked, const std::vector<std::string>& names,
                      std::string& error)
{
    // One replacement per atlas, plus the last one for the lightmap file. A failed write returns
    // before any Commit, so no target has changed yet.
    std::vector<FileReplacement> replacements(baked.atlases.size() + 1);
    for (std::size_t i = 0; i < baked.atlases.size(); ++i) {
        const BakedAtlas& atlas = baked.atlases[i];
        const fs::path target = output.parent_path() / (names[i] + ".tga");
        if (!WriteReplacement(replacements[i], target, TgaFileBytes(atlas.width, atlas.height, atlas.rgb), error))
            return false;
    }
    if (!WriteReplacement(replacements.back(), output, LightMapFileBytes(baked, names), error)) return false;
    // The lightmap file last: it names the atlases.
    for (FileReplacement& replacement : replacements)
        if (!replacement.Commit(error)) return false;
    return true;
}

void ShowProgress(std::size_t done, std::size_t total)
{
    // The carriage return rewrites the same terminal line. The newline is written once, when the
    // last face is done.
    std::fprintf(stderr, "\rbaking: %zu of %zu faces", done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

const CommandLine& BakeCommandLine()
{
    // Built once, on first use. Each default in the help text is taken from a default-made
    // BakeSettings, so the text shows the values the bake really starts from.
    static const CommandLine command = [] {
        const BakeSettings d;
        return CommandLine{
            .name = "bake",
            .synopsis = {"SCENE.3ds -o FILE.lm [OPTIONS]"},
            .summary = {"bake the scene's lightmaps into FILE.lm and its atlases",
                        "FILE_0.tga, ... (options: miraveld bake --help)"},
            .about = "Bakes the light of a 3DS scene's omni lights and ambient colour into lightmaps, as the\n"
                     "light-map renderer draws the scene at frame 0, and writes FILE.lm (the layout\n"
                     "SceneLoadLightMapNew reads) with its atlas images FILE_0.tga, FILE_1.tga, ... beside it.\n"
                     "Lengths are in scene units (the file's divided by 50).\n",
            .options =
                {
                    {"-o, --output", "FILE", "the lightmap file to write (required)"},
                    {"--density", "D", "texels per scene unit (default " + Number(d.density) + ")"},
                    {"--min-side", "N",
                     "smallest side of a face's lightmap in texels (default " + std::to_string(d.minSide) + ")"},
                    {"--max-side", "N",
                     "largest side (default " + std::to_string(d.maxSide) +
                         "); a larger face gets fewer texels per unit"},
                    {"--gutter", "N",
                     "texels repeating each face's edge round its lightmap, at least 2\n(default " +
                         std::to_string(d.gutter) + ")"},
                    {"--atlas-size", "N",
                     "side of the atlas images, a power of two from 64 to 4096\n(default " +
                         std::to_string(d.atlasSize) +
                         "); the last is cut to the lowest power-of-two\n"
                         "height that holds its faces; a face too large for one gets fewer texels"},
                    {"--falloff", "KIND",
                     "how light fades with the distance d from it (default none):\n"
                     "  none            not at all, as the lit mode's lights\n"
                     "  linear          1 - d/D, and nothing beyond D\n"
                     "  inverse-square  1 / (1 + (d/D)^2): half at D"},
                    {"--falloff-distance", "D", "the distance D of --falloff (default " + Number(d.falloffDistance) + ")"},
                    {"--no-shadows", "", "light every face as if nothing stood in the way"},
                    {"--samples", "N",
                     "shadow rays per light and texel (default " + std::to_string(d.samples) +
                         ": hard shadows\nfrom the light's centre); more give soft shadows"},
                    {"--light-radius", "R",
                     "radius of the sphere the samples are spread over (default " + Number(d.lightRadius) + ")"},
                    {"--threads", "N",
                     "threads shading faces (default: the cores, here " + std::to_string(DefaultThreads()) + ")"},
                    {"--help", "", "this text", {}, true},
                    {"-h", "", "", {}, true},
                },
            .helpColumn = 27,
            // "-" is a scene's name; any other word with a dash is an option.
            .looksLikeOption = [](std::string_view word, std::size_t) { return word.size() > 1 && word[0] == '-'; },
            .unknownOptionsTakeAValue = true,
            .maxOperands = 1,
            .extraOperand = "unexpected argument {} (one scene at a time)",
            .hint = UsageHint::OwnHelp,
        };
    }();
    // Every call returns this same object, built once.
    return command;
}

// Exit status: 0 after a bake or the help text, 2 for a usage error, 1 for a bad output name, an
// unreadable scene or a failed write.
int RunBake(const std::vector<std::string>& args)
{
    BakeCommand command;
    const std::string problem = ParseBakeArguments(args, command);
    // Checked before the problem, so --help wins even when other words are wrong.
    if (command.help) {
        std::fputs(CommandHelpText(BakeCommandLine()).c_str(), stdout);
        return 0;
    }
    if (!problem.empty()) {
        std::fputs(UsageErrorText(BakeCommandLine(), problem).c_str(), stderr);
        return 2;
    }

    // The time reported at the end includes loading the scene, baking and writing.
    const auto start = std::chrono::steady_clock::now();
    const fs::path output(command.output);
    std::string error;
    std::error_code ec;
    // Refuses an output such as "out/", which has no file name, or one that names an existing
    // folder.
    if (!output.has_filename() || fs::is_directory(output, ec)) {
        std::fprintf(stderr, "miraveld bake: the output %s is a folder; give a file name\n", command.output.c_str());
        return 1;
    }
    // The first atlas's name, checked before the work.
    if (AtlasNames(output, 1, error).empty()) {
        std::fprintf(stderr, "miraveld bake: %s\n", error.c_str());
        return 1;
    }
    Scene scene;
    if (!LoadBakeScene(command.scene, scene, error)) {
        std::fprintf(stderr, "miraveld bake: %s\n", error.c_str());
        return 1;
    }
    // The progress line is shown only when standard error is a terminal.
    const BakedScene baked =
        BakeLightMaps(scene, command.settings, isatty(STDERR_FILENO) == 1 ? BakeProgress(ShowProgress) : nullptr);
    // Checked again for the real count: a stem whose _0 name fits can still fail at _10, one
    // character longer.
    const std::vector<std::string> names = AtlasNames(output, baked.atlases.size(), error);
    if (names.empty() || !WriteBakeOutputs(output, baked, names, error)) {
        std::fprintf(stderr, "miraveld bake: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The summary goes to standard output, apart from the progress line and the errors on standard
    // error.
    std::printf("%zu faces, %zu atlases, %llu texels, %.2f s on %d thread%s: %s\n", baked.faces.size(),
                baked.atlases.size(), static_cast<unsigned long long>(baked.texels), seconds,
                command.settings.threads, command.settings.threads == 1 ? "" : "s", command.output.c_str());
    return 0;
}

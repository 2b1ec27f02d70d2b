// A show folder for the fuzz targets whose input reaches the engine by name,
// through the data library, as a show's files do: a temporary folder made
// at the first input and removed at exit. It is the working directory only
// while an input runs (InFuzzShowFolder), because libFuzzer reads and writes
// its corpus by the paths it was given; a crash inside an input is written
// to the show folder unless -artifact_prefix is absolute (fuzz/run's is).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

class InFuzzShowFolder {
public:
    InFuzzShowFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(Folder()); }
    ~InFuzzShowFolder() { std::filesystem::current_path(previous); }
    InFuzzShowFolder(const InFuzzShowFolder&) = delete;
    InFuzzShowFolder& operator=(const InFuzzShowFolder&) = delete;

private:
    static const std::filesystem::path& Folder()
    {
        static const std::filesystem::path folder = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "miraveld-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data())) __builtin_trap();
            return std::filesystem::path(pattern);
        }();
        // Registered after `folder` is made, so it runs before its destructor.
        static const bool removedAtExit = std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }) == 0;
        (void)removedAtExit;
        return folder;
    }

    std::filesystem::path previous;
};

// Writes (or replaces) a file of the show folder.
inline void WriteShowFile(const std::string& name, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) __builtin_trap();
}

/*
 * Creates a uniquely named folder under the system temporary directory with mkdtemp, optionally
 * makes it the working directory, and on destruction returns to the previous working directory
 * before deleting the whole folder tree; Write puts files below it and creates their parent
 * folders first.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir(bool enter)
{
    std::string pattern = (fs::temp_directory_path() / "miraveld-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern's own buffer carries the unique name
    // back.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    if (enter) {
        previous = fs::current_path();
        fs::current_path(path);
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // previous is set only when the constructor entered the folder; the error_code overloads keep
    // the destructor from throwing.
    if (!previous.empty()) fs::current_path(previous, ec);
    fs::remove_all(path, ec);
}

void TempDir::Write(const std::string& relative, std::string_view bytes) const
{
    fs::path file = path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
{
    Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

fs::path FixturesDir()
{
    fs::path dir = MIRAVELD_FIXTURES_DIR;
    std::error_code ec;
    // An unset or missing folder yields an empty path, which REQUIRE_FIXTURES turns into a skip.
    return fs::is_directory(dir, ec) ? fs::canonical(dir, ec) : fs::path();
}

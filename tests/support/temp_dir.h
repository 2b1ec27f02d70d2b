// A fresh temporary folder for a test, removed with everything in it at the
// end of the test; optionally the working directory while it lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Writes a file (creating its folders) below the temporary folder.
    void Write(const std::string& relative, std::string_view bytes) const;
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path path;
    std::filesystem::path previous;
};

// The shared third-party fixtures folder, or empty when it is absent.
std::filesystem::path FixturesDir();
#define REQUIRE_FIXTURES() \
    if (FixturesDir().empty()) GTEST_SKIP() << "shared fixtures folder absent"

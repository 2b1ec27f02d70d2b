/*
 * Finds the example shows and names their tests. Directory order is unspecified, so the list is
 * sorted to keep the order of the tests the same on every run.
 */
#include "support/example_shows.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> ExampleShows()
{
    std::vector<std::string> shows;
    for (const auto& entry : fs::directory_iterator(fs::path(MIRAVELD_SOURCE_DIR) / "examples"))
        if (fs::exists(entry.path() / "script.txt")) shows.push_back(entry.path().filename().string());
    std::sort(shows.begin(), shows.end());
    return shows;
}

std::string ExampleTestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    // Hyphens are not allowed in gtest parameter names.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

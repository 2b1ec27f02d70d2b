// Whether a path lies in a folder goes by whole components, not by text.
#include "common/within_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(WithinFolder, ComparesWholeComponents)
{
    const struct {
        const char* folder;
        const char* path;
        bool within;
    } cases[] = {
        {"/a/b", "/a/b", true},   {"/a/b", "/a/b/c/d", true}, {"/a/b/", "/a/b/c", true},
        {"/a/b", "/a/bc", false}, {"/a/b", "/a", false},      {"/a/b/c", "/a/b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWithinFolder(c.folder, c.path), c.within) << c.folder << " " << c.path;
}

}  // namespace

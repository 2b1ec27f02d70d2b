// Whether a path lies in a folder.
#include "common/within_folder.h"

#include <algorithm>

bool IsWithinFolder(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    // A trailing separator gives an empty last component: "/a/b/" is "/a/b".
    std::filesystem::path base = folder;
    if (!base.has_filename() && base.has_relative_path()) base = base.parent_path();
    return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

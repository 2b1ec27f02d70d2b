// Whether a path lies in a folder, by its components: "/a/bc" is not in
// "/a/b". Both paths must be in the same form (canonical, or both made
// absolute and normal), or symbolic links and ".." fool it.
#pragma once

#include <filesystem>

// True when `path` is `folder` itself or below it.
bool IsWithinFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// The subcommands of the miraveld binary. Each takes the arguments after its
// name and returns the process exit code (0 done, 1 failed, 2 bad usage).
#pragma once

#include <string>
#include <string_view>
#include <vector>

int RunCheck(const std::vector<std::string>& args);
int RunPack(const std::vector<std::string>& args);
int RunUnpack(const std::vector<std::string>& args);
int RunScene(const std::vector<std::string>& args);
// Bakes a scene's lightmaps (tools/lightmap_baker.h); answers --help itself.
int RunBake(const std::vector<std::string>& args);
// Prints every script procedure, or the one named, from the procedure list.
int RunProcedures(const std::vector<std::string>& args);

// The entry of `names` that `word` most likely mistypes (compared without
// regard to case, a slip in every four characters at most, two neighbours
// swapped counting as one slip), or empty.
std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& names);

// The subcommands of the miraveld binary. Each takes the arguments after its
// name and returns the process exit code (0 done, 1 failed, 2 bad usage).
#pragma once

#include <string>
#include <vector>

int RunCheck(const std::vector<std::string>& args);
int RunPack(const std::vector<std::string>& args);
int RunUnpack(const std::vector<std::string>& args);
int RunScene(const std::vector<std::string>& args);
// Bakes a scene's lightmaps (bake/lightmap_baker.h); answers --help itself.
int RunBake(const std::vector<std::string>& args);
// Prints every script procedure, or the one named, from the procedure list.
int RunProcedures(const std::vector<std::string>& args);

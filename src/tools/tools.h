// The subcommands of the miraveld binary. Each describes its words
// (common/command_line.h), from which its usage texts are made, and takes
// the arguments after its name, returning the process exit code (0 done, 1
// failed, 2 bad usage).
#pragma once

#include "common/command_line.h"

#include <string>
#include <vector>

// Compiles a show's script and prints its timeline; the player's options.
const CommandLine& CheckCommandLine();
int RunCheck(const std::vector<std::string>& args);
const CommandLine& PackCommandLine();
int RunPack(const std::vector<std::string>& args);
const CommandLine& UnpackCommandLine();
int RunUnpack(const std::vector<std::string>& args);
const CommandLine& SceneCommandLine();
int RunScene(const std::vector<std::string>& args);
// Bakes a scene's lightmaps (bake/lightmap_baker.h); answers --help itself.
const CommandLine& BakeCommandLine();
int RunBake(const std::vector<std::string>& args);
// Prints every script procedure, or the one named, from the procedure list.
const CommandLine& ProceduresCommandLine();
int RunProcedures(const std::vector<std::string>& args);
// Writes a static web site that plays a show in a browser, and can serve
// it on 127.0.0.1; answers --help itself.
const CommandLine& PublishCommandLine();
int RunPublish(const std::vector<std::string>& args);

// Runs the real miraveld binary (or any command) and collects what it did.
#pragma once

#include <string>

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `command` through the shell, from `workDir` when given.
RunResult RunCommand(const std::string& command, const std::string& workDir = "");

// Runs the miraveld binary with `args` (already quoted for the shell).
RunResult RunMiraveld(const std::string& args, const std::string& workDir = "");

// The script compiler: reads script.txt line by line, runs `.init`
// statements on the spot and turns `.code` statements into timed calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CompilerState {
    int lineNumber = 0;
    std::int32_t lastBegin = -1;
    std::int32_t lastEnd = -1;
    int currentPart = -1;  // 0 = init, 1 = code, 2 = end, -1 = none or unknown
    std::string lastError; // the last report, for the command line and tests
    int lastErrorLine = 0;
};
extern CompilerState gCompiler;

void ResetCompiler();

// Compiles the named script through the data library. Returns 0 on success,
// -1 on the first error (reported to the log and kept in gCompiler.lastError;
// whatever `.init` already did stays).
int CompileScript(std::string_view fileName);


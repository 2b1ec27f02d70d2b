// The script compiler: reads script.txt line by line, runs `.init`
// statements on the spot and turns `.code` statements into timed calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line that compiles but is probably not what its author meant.
struct CompilerWarning {
    int line = 0;
    std::string message;  // as printed after "script.txt:LINE: warning: "
};

struct CompilerState {
    int lineNumber = 0;
    std::int32_t lastBegin = -1;
    std::int32_t lastEnd = -1;
    int currentPart = -1;  // 0 = init, 1 = code, 2 = end, -1 = none or unknown
    std::string lastError; // the last report, for the command line and tests
    int lastErrorLine = 0;
    std::vector<CompilerWarning> warnings;  // every warning so far, in line order
};
extern CompilerState gCompiler;

void ResetCompiler();

// Compiles the named script through the data library. Returns 0 on success,
// -1 on the first error (reported to the log and kept in gCompiler.lastError;
// whatever `.init` already did stays). Suspect lines (extra parameters, a
// parameter of the wrong type, a call that ends before it starts, an order
// that is not a number) compile as before and are warned about on standard
// error only, never in the log, and kept in gCompiler.warnings.
int CompileScript(std::string_view fileName);


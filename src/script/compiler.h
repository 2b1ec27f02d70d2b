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
    // Parse-only pass (CheckScript): `.init` statements are checked but not
    // run, and warnings are kept without being printed.
    bool parseOnly = false;
    // A `.init` procedure asked the compilation to stop (StopCompiling).
    bool stopRequested = false;
};
struct Show;

// Compiles the named script through the data library. True on success,
// false on the first error (reported to the log and kept in the compiler's lastError;
// whatever `.init` already did stays). Suspect lines (extra parameters, a
// parameter of the wrong type, a call that ends before it starts, an order
// that is not a number) compile as before and are warned about on standard
// error only, never in the log, and kept in the compiler's warnings.
[[nodiscard]] bool CompileScript(Show& show, std::string_view fileName);

// Stops the compilation under way after the statement running now: a
// `.init` procedure that ends the run (Cancel in the start-up dialog) calls
// it, and CompileScript then returns false with nothing reported and nothing
// more run or logged. The next CompileScript starts afresh.
void StopCompiling(Show& show);

// Compiles the named script in a parse-only pass, into a show of its own
// that has the running show's procedure table: every statement is read and
// checked as CompileScript checks it, but no procedure runs (`.init` has no
// effect; a declared variable holds a placeholder cell, or nothing when its
// procedure returns no value), and the running show is left as it was. True when the
// script compiles; false with "FILE:LINE: message" in `error`, which is also
// on standard error. Warnings are not printed (the real compile prints
// them). A preview checks a script this way before it replaces its show.
bool CheckScript(const Show& running, std::string_view fileName, std::string& error);


/*
 * Runs shell commands with their output redirected to files in a temporary folder, then reads
 * those files back.
 */
#include "support/run_binary.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <sys/wait.h>
#include <cstdlib>

RunResult RunCommand(const std::string& command, const std::string& workDir)
{
    TempDir capture;
    std::string out = (capture.Path() / "out").string();
    std::string err = (capture.Path() / "err").string();
    // Standard input comes from /dev/null, so a command that reads it gets end of file instead of
    // waiting.
    std::string full = "(" + (workDir.empty() ? "" : "cd '" + workDir + "' && ") + command + ") >'" + out +
                       "' 2>'" + err + "' </dev/null";
    int status = std::system(full.c_str());
    RunResult result;
    // A command ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFileText(out);
    result.err = ReadFileText(err);
    return result;
}

RunResult RunMiraveld(const std::string& args, const std::string& workDir)
{
    return RunCommand(std::string("'") + MIRAVELD_BINARY + "' " + args, workDir);
}

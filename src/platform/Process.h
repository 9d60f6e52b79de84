// Starting outside programs: a program path and an argument list, never a shell.
#pragma once
#include <string>
#include <vector>

namespace kp {

struct ProcessResult {
    bool started = false; // false when the program could not be started
    int exitCode = -1;    // the exit status when it ended normally, else -1
    bool ok() const { return started && exitCode == 0; }
};

// Runs program (an absolute path) with args and waits for it to end.
// workingDir "" keeps the current folder.
// stdoutFile/stderrFile, when not empty, receive the program's output streams.
ProcessResult RunAndWait(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir = "", const std::string& stdoutFile = "",
                         const std::string& stderrFile = "");
// Starts program and does not wait; true when it started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDir = "");

} // namespace kp

/*
 * Launches programs by absolute path through posix_spawn, passing on this process's environment.
 * Both public functions refuse an empty or relative path before anything is spawned. One then
 * blocks until the child ends and turns its wait status into a result; the other keeps the pid and
 * collects ended children on later launches.
 */
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kp {
namespace {

bool Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
           pid_t& pid, const std::string& out = "", const std::string& err = "")
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn needs the closing null. The other pointers borrow from program and args, which
    // outlive the call.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in the order added, so a relative out or err name is
    // resolved inside workingDir.
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

} // namespace

ProcessResult RunAndWait(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                         const std::string& stdoutFile, const std::string& stderrFile)
{
    ProcessResult result;
    pid_t pid;
    if (program.empty() || program[0] != '/' || !Spawn(program, args, workingDir, pid, stdoutFile, stderrFile))
        return result;
    int status = 0;
    pid_t r;
    // A signal can interrupt the wait with EINTR while the child still runs, so the wait is
    // repeated.
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid)
        return result;
    // A failed chdir or exec in the child shows as exit status 127.
    result.started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    // A child ended by a signal has no exit status: started is true and exitCode -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir)
{
    pid_t pid;
    if (program.empty() || program[0] != '/' || !Spawn(program, args, workingDir, pid))
        return false;
    // Children started earlier are reaped here, so none stays a zombie for long.
    static std::vector<pid_t> running;
    running.push_back(pid);
    // With WNOHANG, waitpid returns 0 for a child still running, which keeps its pid in the list.
    std::erase_if(running, [](pid_t p) { int st; return ::waitpid(p, &st, WNOHANG) == p; });
    return true;
}

} // namespace kp

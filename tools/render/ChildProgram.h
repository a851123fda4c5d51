#pragma once

// Runs the renderer program as a child process to its end, the way a user's shell does, and reports
// what a test checks of it: its exit code, its peak memory and what it wrote to standard error,
// which is a pipe or, like a user's shell, a terminal.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace childprogram
{
struct Finished
{
    int exitCode = -1;  // -1: did not start or did not exit normally
    long peakKiB = 0;   // the largest resident set it reached
    std::string errors; // its standard error
};

// Runs `args` with standard output discarded and standard error on `errorsWrite`, reading what
// arrives on `errorsRead` until the program's end; both descriptors are closed.
inline Finished run (const std::vector<std::string>& args, int errorsWrite, int errorsRead)
{
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back (const_cast<char*> (arg.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, errorsWrite, STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, errorsRead);
    pid_t pid = 0;
    const bool started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    close (errorsWrite);

    Finished finished;
    char buffer[4096];
    for (ssize_t got; started && (got = read (errorsRead, buffer, sizeof buffer)) > 0;)
        finished.errors.append (buffer, (size_t)got);
    close (errorsRead);

    int status = 0;
    rusage usage{};
    if (started && wait4 (pid, &status, 0, &usage) == pid && WIFEXITED (status))
    {
        finished.exitCode = WEXITSTATUS (status);
        finished.peakKiB = usage.ru_maxrss;
    }
    return finished;
}

// Standard error is a pipe.
inline Finished runPiped (const std::vector<std::string>& args)
{
    int ends[2];
    if (pipe (ends) != 0)
        return {};
    return run (args, ends[1], ends[0]);
}

// Standard error is a terminal.
inline Finished runInTerminal (const std::vector<std::string>& args)
{
    int controller = -1, terminal = -1;
    if (openpty (&controller, &terminal, nullptr, nullptr, nullptr) != 0)
        return {};
    return run (args, terminal, controller);
}
} // namespace childprogram

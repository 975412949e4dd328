// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// How a child ended: a normal exit with its code, or a signal.
struct ExitStatus {
    bool exited = false;
    int code = -1;
    int signal = 0;
};

std::string toString(const ExitStatus& status);

// A size field of a running process's /proc status, such as "VmRSS:" or
// "VmHWM:", in KiB; -1 if unknown.
long procStatusKiB(pid_t pid, const char* field);

// How the child's standard streams and SIGPIPE are set up: by default
// stdout and stderr are pipes read here, stdin is inherited and SIGPIPE has
// its default action. A closed stream is closed before the program starts.
struct ChildStreams {
    bool closeStdin = false;
    bool closeStdout = false;
    bool closeStderr = false;
    std::string stdoutFile;  // stdout opened on this file instead, e.g. /dev/full
    bool ignoreSigpipe = false;

    bool stdoutPiped() const { return !closeStdout && stdoutFile.empty(); }
};

// Runs a program with its stdout and stderr on pipes, as a user's terminal
// or a script would, and reads its console line by line with a bound. The
// program gets SIGTERM when the thread that started it ends, so a thread
// that will not outlive it must not start it.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                          const ChildStreams& streams = {});
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return childPid > 0; }
    pid_t pid() const { return childPid; }

    // The next complete stdout line without its newline; nullopt on timeout or end of output.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Everything the child wrote to stderr so far.
    const std::string& errors();
    // Stops reading stdout and closes this end of the pipe, as a reader
    // that goes away: the child's next write finds no reader.
    void closeOutput();

    std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
    // Resident memory of the running child, from /proc, in KiB; -1 if unknown.
    long residentKiB() const;
    void kill(int signal);

private:
    bool pump(std::chrono::milliseconds timeout);

    pid_t childPid = -1;
    int outFd = -1;
    int errFd = -1;
    std::string outBuffer;
    std::string errBuffer;
    std::optional<ExitStatus> status;
};

// SPDX-License-Identifier: MIT
#include "tools/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

std::string toString(const ExitStatus& status) {
    if (status.exited) {
        return "exit status " + std::to_string(status.code);
    }
    return "signal " + std::to_string(status.signal);
}

namespace {

// In the child, before exec: says why on the child's stderr, or the caller
// only sees silence, and ends it.
[[noreturn]] void childFailed(const char* what, const char* name) {
    const char* reason = strerror(errno);
    const char* parts[] = {what, name, ": ", reason, "\n"};
    for (const char* part : parts) {
        if (write(STDERR_FILENO, part, strlen(part)) < 0) {
            break;
        }
    }
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                           const ChildStreams& streams) {
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    // extraEnv entries replace inherited ones of the same name.
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : extraEnv) {
            replaced = replaced || extra.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    childPid = fork();
    if (childPid == 0) {
        // The child ends with the thread that started it, however that
        // ends: a test killed outright, or hung up with its terminal, must
        // leave no X server or program behind. If the parent died before
        // that, the child has already been handed to another and ends here.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
            childFailed("cannot tie to its parent ", args[0]);
        }
        if (getppid() != parent) {
            _exit(127);
        }
        // The pipes' unused ends close at exec (O_CLOEXEC).
        dup2(errPipe[1], STDERR_FILENO);
        if (!streams.stdoutFile.empty()) {
            const int file = open(streams.stdoutFile.c_str(), O_WRONLY);
            if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
                childFailed("cannot open ", streams.stdoutFile.c_str());
            }
            close(file);
        } else if (streams.closeStdout) {
            close(STDOUT_FILENO);
        } else {
            dup2(outPipe[1], STDOUT_FILENO);
        }
        if (streams.closeStdin) {
            close(STDIN_FILENO);
        }
        signal(SIGPIPE, streams.ignoreSigpipe ? SIG_IGN : SIG_DFL);
        // Last, so that a failure before it can still be said.
        if (streams.closeStderr) {
            close(STDERR_FILENO);
        }
        execve(args[0], args.data(), envp.data());
        childFailed("cannot run ", args[0]);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
}

ChildProcess::~ChildProcess() {
    if (childPid > 0 && !status) {
        ::kill(childPid, SIGKILL);
        waitpid(childPid, nullptr, 0);
    }
    if (outFd >= 0) {
        close(outFd);
    }
    if (errFd >= 0) {
        close(errFd);
    }
}

// Reads whatever is ready on either pipe; false once both have closed.
bool ChildProcess::pump(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    if (outFd < 0 && errFd < 0) {
        return false;
    }
    if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) {
        return true;
    }
    char chunk[4096];
    for (int i = 0; i < 2; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0 || fds[i].fd < 0) {
            continue;
        }
        const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
        int& fd = i == 0 ? outFd : errFd;
        if (got <= 0) {
            close(fd);
            fd = -1;
        } else {
            (i == 0 ? outBuffer : errBuffer).append(chunk, static_cast<std::size_t>(got));
        }
    }
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto newline = outBuffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = outBuffer.substr(0, newline);
            outBuffer.erase(0, newline + 1);
            return line;
        }
        if (outFd < 0) {
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // One look even with no time left, so a zero timeout polls.
        pump(std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(100)));
        if (left.count() <= 0 && outBuffer.find('\n') == std::string::npos) {
            return std::nullopt;
        }
    }
}

const std::string& ChildProcess::errors() {
    while (errFd >= 0) {
        pollfd fd = {errFd, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0) {
            break;
        }
        pump(std::chrono::milliseconds(0));
    }
    return errBuffer;
}

void ChildProcess::closeOutput() {
    if (outFd >= 0) {
        close(outFd);
        outFd = -1;
    }
    outBuffer.clear();
}

std::optional<ExitStatus> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status && childPid > 0) {
        int raw = 0;
        const pid_t done = waitpid(childPid, &raw, WNOHANG);
        if (done == childPid) {
            ExitStatus s;
            s.exited = WIFEXITED(raw);
            s.code = s.exited ? WEXITSTATUS(raw) : -1;
            s.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
            status = s;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // Keep draining so that a child blocked on a full pipe can finish.
        if (!pump(std::chrono::milliseconds(10))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status;
}

void ChildProcess::kill(int signal) {
    if (childPid > 0 && !status) {
        ::kill(childPid, signal);
    }
}

long procStatusKiB(pid_t pid, const char* wanted) {
    std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (statusFile >> field) {
        if (field == wanted) {
            long kib = -1;
            statusFile >> kib;
            return kib;
        }
    }
    return -1;
}

long ChildProcess::residentKiB() const { return procStatusKiB(childPid, "VmRSS:"); }

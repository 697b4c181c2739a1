/*
 * Starts child processes and tracks them through a ProcessHandle that the caller owns. Both start
 * functions go through spawn, and the waiting, polling and ending functions learn of an exit
 * through reap, which records the result in the handle. Once exited is set, no further wait is
 * made on that pid.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

extern char** environ;

namespace vivix {

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(5);

bool spawn(const std::string& path, const std::vector<std::string>& args, ProcessHandle& out) {
    // Reset first, so a failed start leaves pid at -1, which the other functions treat as no
    // process.
    out = ProcessHandle{};
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    // argv borrows the strings' storage, which need only last until the spawn call returns. The
    // casts serve its parameter type.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // The child starts with no blocked signals and default actions, whatever the starting thread
    // had set, so that it can always be asked to end.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        return false;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // Only a name without a slash is searched for in PATH; any other is used as a path.
    bool lookUp = path.find('/') == std::string::npos;
    int r = lookUp ? posix_spawnp(&pid, path.c_str(), nullptr, &attr, argv.data(), environ)
                   : posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (r != 0) {
        return false;
    }
    out.pid = int(pid);
    return true;
}

// Reaps the process if it has ended; true when it has (now or before).
bool reap(ProcessHandle& process, bool block) {
    if (process.exited) {
        return true;
    }
    if (process.pid <= 0) {
        return false;
    }
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_t(process.pid), &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // Zero comes only from the non-blocking wait and means that the child still runs.
    if (r == 0) {
        return false;
    }
    process.exited = true;
    if (r < 0) {
        return true;  // not our child (any more): nothing to report
    }
    if (WIFEXITED(status)) {
        process.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        process.termSignal = WTERMSIG(status);
        // A child ended by SIGKILL, signal 9, gets exit code 137.
        process.exitCode = 128 + process.termSignal;
    }
    return true;
}

}  // namespace

std::string selfExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return "/proc/self/exe";
    }
    return std::string(buffer, size_t(n));
}

bool startSelf(const std::vector<std::string>& args, ProcessHandle& out) {
    return spawn(selfExecutablePath(), args, out);
}

bool startProgram(const std::string& path, const std::vector<std::string>& args,
                  ProcessHandle& out) {
    return spawn(path, args, out);
}

bool waitForIdle(ProcessHandle& process, uint32_t timeoutMs, const std::function<bool()>& isIdle) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Asked before the exit and deadline checks, so even a timeout of 0 polls once.
        if (isIdle && isIdle()) {
            return true;
        }
        if (reap(process, false) || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

bool waitProcess(ProcessHandle& process, uint32_t timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (reap(process, false)) {
            return true;
        }
        // Without a pid reap can never succeed, so this returns at once instead of sleeping until
        // the deadline.
        if (process.pid <= 0 || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool isProcessAlive(ProcessHandle& process) {
    return process.pid > 0 && !reap(process, false);
}

bool terminateProcess(ProcessHandle& process, uint32_t graceMs) {
    if (process.pid <= 0) {
        return false;
    }
    if (reap(process, false)) {
        return true;
    }
    // The child has not been reaped at this point, so its pid cannot have passed to another
    // process. The same holds for the second kill, since waitProcess returned false.
    kill(pid_t(process.pid), SIGTERM);
    if (waitProcess(process, graceMs)) {
        return true;
    }
    kill(pid_t(process.pid), SIGKILL);
    // Waiting without a limit is possible because SIGKILL can be neither caught nor ignored.
    return reap(process, true);
}

}  // namespace vivix

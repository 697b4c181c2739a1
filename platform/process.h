// Starting, waiting for and ending other processes (further copies of the program, installers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vivix {

struct ProcessHandle {
    int pid = -1;
    bool exited = false;  // reaped; exitCode then holds the result
    int exitCode = -1;    // the exit status, or 128 + signal for a process ended by a signal
    int termSignal = 0;   // the signal that ended it, 0 when it exited
};

// The path of the running executable (/proc/self/exe resolved).
std::string selfExecutablePath();
// Starts the running executable with args (not counting argv[0]). Returns false on failure.
bool startSelf(const std::vector<std::string>& args, ProcessHandle& out);
// Starts the program at path (a bare name is looked up in PATH) with args.
bool startProgram(const std::string& path, const std::vector<std::string>& args,
                  ProcessHandle& out);
// Polls isIdle every few milliseconds until it returns true (true), the process ends or
// timeoutMs passes (false). A started saver reports idle through the shared block.
bool waitForIdle(ProcessHandle& process, uint32_t timeoutMs, const std::function<bool()>& isIdle);
// Waits up to timeoutMs for the process to end and reaps it; true with process.exitCode set, or
// false on timeout.
bool waitProcess(ProcessHandle& process, uint32_t timeoutMs);
// True while the process runs (reaps it when it has ended).
bool isProcessAlive(ProcessHandle& process);
// SIGTERM, then SIGKILL when it has not ended after graceMs; reaps it. True once it has ended.
bool terminateProcess(ProcessHandle& process, uint32_t graceMs = 2000);

}  // namespace vivix

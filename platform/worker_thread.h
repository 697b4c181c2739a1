// Worker threads: a stop flag, suspension honoured at safe points, a timed join that abandons a
// thread missing its deadline, and priorities as nice values.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vivix {

// How long the program waits for a worker to stop before abandoning it.
constexpr uint32_t kWorkerStopTimeoutMs = 2000;

enum class ThreadPriority { belowNormal, normal };
enum class PriorityClass { idle, belowNormal, normal, aboveNormal, high, realtime };

// The part of a worker its thread keeps alive on its own, so that an abandoned thread never
// touches a freed record when it finally ends.
struct WorkerShared {
    std::mutex lock;
    std::condition_variable changed;
    bool suspended = false;   // guarded by lock
    bool finished = false;    // guarded by lock
    bool abandoned = false;   // guarded by lock
    bool held = false;        // guarded by lock: blocked at a safe point
    std::atomic<int> tid{0};  // kernel thread id once the thread runs
};

struct Worker {
    std::thread thread;
    // The stop flag: true while the worker should keep going; read by the body without locks.
    std::atomic<bool> running{false};
    std::shared_ptr<WorkerShared> shared;
};

// Starts body on a new thread with running set true and the given priority. The Worker must
// outlive the thread's use of it (an abandoned body must not touch it after its deadline).
// Returns false when the worker already runs or the thread cannot be made. Owner thread.
bool startWorker(Worker& worker, std::function<void(Worker&)> body,
                 ThreadPriority priority = ThreadPriority::normal);
// Called by the body between steps: blocks while suspended; returns false once asked to stop.
// Worker thread.
bool safePoint(Worker& worker);
// Asks the worker to stop (clears running and wakes a suspended worker). Any thread.
void stopWorker(Worker& worker);
// Suspension takes effect at the worker's next safe point. Any thread.
void suspendWorker(Worker& worker);
void resumeWorker(Worker& worker);
// After suspendWorker: waits up to timeoutMs until the thread is held at a safe point (or has
// ended), so that the caller may rely on it standing still. Any thread but the worker's.
bool waitUntilSuspended(Worker& worker, uint32_t timeoutMs);
// Waits up to timeoutMs for the thread to end and joins it (true). A thread that misses the
// deadline is detached and counted as abandoned (false). True at once for a worker never
// started. Owner thread.
bool joinWorker(Worker& worker, uint32_t timeoutMs = kWorkerStopTimeoutMs);
// True once the body has returned (at once for a worker never started); unlike a join with no
// time to wait, it never abandons the thread. Any thread.
bool workerFinished(const Worker& worker);
// True while an abandoned thread still runs. Any thread.
bool anyAbandonedWorkers();
// Ends the process with code: through _exit when an abandoned thread still runs (it cannot be
// joined), else through the normal exit. Any thread.
[[noreturn]] void exitProcess(int code);

// Priorities as nice offsets of a thread from its process (failures ignored). Any thread.
void setWorkerPriority(Worker& worker, ThreadPriority priority);
void setCurrentThreadPriority(ThreadPriority priority);
// The nice value of the calling thread (for tests and diagnostics), and setting it (failures
// ignored: a raise needs the privilege).
int currentThreadNice();
void setCurrentThreadNice(int nice);
// Names the calling thread for the system's tools (at most 15 characters). Any thread.
void setCurrentThreadName(const char* name);
// The process priority class as the process's nice value (failures ignored).
void setProcessPriorityClass(PriorityClass priorityClass);
// The nice value a class maps to.
int niceForPriorityClass(PriorityClass priorityClass);

}  // namespace vivix

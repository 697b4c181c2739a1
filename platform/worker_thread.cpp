/*
 * Runs worker threads that cooperate in being paused and stopped. startWorker creates a
 * WorkerShared record owned jointly by the Worker and its thread; the body calls safePoint between
 * steps, where it parks while suspended and learns that it should stop. The owner normally calls
 * stopWorker and then joinWorker, which detaches a thread that misses its deadline and counts it
 * in process-wide state. exitProcess consults that count to choose how to end. The rest maps
 * priorities to per-thread nice values, measured from the main thread's.
 */
#include "platform/worker_thread.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace vivix {

namespace {

// How far below its process a below-normal thread runs, in nice steps.
constexpr int kBelowNormalNiceOffset = 5;

// The one process-wide fact about workers: how many abandoned threads still run. It decides how
// the process may end, so it cannot belong to any one saver.
struct WorkerProcessState {
    std::atomic<int> abandonedRunning{0};
};

WorkerProcessState& processState() {
    static WorkerProcessState state;
    return state;
}

int niceOf(int tid) {
    // -1 is a valid nice value as well as getpriority's error result, so errno is cleared first
    // and decides between them. A failed read counts as 0.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(tid));
    return errno == 0 ? nice : 0;
}

int offsetFor(ThreadPriority priority) {
    return priority == ThreadPriority::belowNormal ? kBelowNormalNiceOffset : 0;
}

void applyPriority(int tid, ThreadPriority priority) {
    // setpriority takes id 0 to mean the caller, so a worker whose tid is not stored yet must be
    // turned away here or the calling thread would change instead.
    if (tid <= 0) {
        return;
    }
    // Raising a nice value back may need privileges; the platform's calls could fail too.
    setpriority(PRIO_PROCESS, id_t(tid), niceOf(getpid()) + offsetFor(priority));
}

void finishWorker(WorkerShared& shared) {
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.finished = true;
    // The abandoned flag and the count change under the same lock as finished. A thread ending
    // near its deadline is therefore either joined, or counted first and uncounted here, never
    // uncounted alone.
    if (shared.abandoned) {
        processState().abandonedRunning.fetch_sub(1);
    }
    shared.changed.notify_all();
}

}  // namespace

bool startWorker(Worker& worker, std::function<void(Worker&)> body, ThreadPriority priority) {
    // A thread that has finished but was not joined is still joinable, so it must be joined before
    // the Worker can start again.
    if (worker.thread.joinable() || !body) {
        return false;
    }
    auto shared = std::make_shared<WorkerShared>();
    worker.shared = shared;
    // Set before the thread exists, so the body cannot see a stale false and quit at once.
    worker.running.store(true);
    try {
        // The lambda holds its own reference to the shared record, so finishWorker can still use
        // it after the Worker has let go of it.
        worker.thread = std::thread([shared, body = std::move(body), &worker, priority]() {
            shared->tid.store(int(gettid()));
            applyPriority(shared->tid.load(), priority);
            body(worker);
            finishWorker(*shared);
        });
    } catch (const std::system_error&) {
        worker.running.store(false);
        worker.shared.reset();
        return false;
    }
    return true;
}

bool safePoint(Worker& worker) {
    WorkerShared* shared = worker.shared.get();
    if (shared == nullptr) {
        return worker.running.load();
    }
    std::unique_lock<std::mutex> guard(shared->lock);
    if (shared->suspended && worker.running.load()) {
        shared->held = true;
        shared->changed.notify_all();
        // Waiting releases the lock, which lets resumeWorker or stopWorker get in. A stop ends the
        // wait even while suspended is still set, so a paused worker can be shut down without
        // resuming it.
        shared->changed.wait(guard, [&] { return !shared->suspended || !worker.running.load(); });
        shared->held = false;
    }
    return worker.running.load();
}

bool workerFinished(const Worker& worker) {
    WorkerShared* shared = worker.shared.get();
    if (shared == nullptr) {
        return true;
    }
    std::lock_guard<std::mutex> guard(shared->lock);
    return shared->finished;
}

void stopWorker(Worker& worker) {
    worker.running.store(false);
    if (WorkerShared* shared = worker.shared.get()) {
        // Taking the lock after clearing running prevents a lost wakeup: the worker either sees
        // the cleared flag before it waits, or is already waiting when the notification comes.
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->changed.notify_all();
    }
}

void suspendWorker(Worker& worker) {
    if (WorkerShared* shared = worker.shared.get()) {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->suspended = true;
    }
}

void resumeWorker(Worker& worker) {
    if (WorkerShared* shared = worker.shared.get()) {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->suspended = false;
        shared->changed.notify_all();
    }
}

bool waitUntilSuspended(Worker& worker, uint32_t timeoutMs) {
    WorkerShared* shared = worker.shared.get();
    if (shared == nullptr) {
        return true;
    }
    std::unique_lock<std::mutex> guard(shared->lock);
    // A finished thread counts as standing still, so the caller does not sit out the timeout for a
    // worker that will never reach another safe point.
    return shared->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [&] { return shared->held || shared->finished; });
}

bool joinWorker(Worker& worker, uint32_t timeoutMs) {
    if (!worker.thread.joinable()) {
        return true;
    }
    WorkerShared& shared = *worker.shared;
    {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                     [&] { return shared.finished; })) {
            // The platform terminated such a thread; we can only leave it and end the process
            // with _exit later (docs/DEVIATIONS.md, "Platform mappings").
            shared.abandoned = true;
            processState().abandonedRunning.fetch_add(1);
            guard.unlock();
            worker.thread.detach();
            return false;
        }
    }
    // The body is done once finished is set, so this join only waits for the thread's last few
    // instructions.
    worker.thread.join();
    return true;
}

bool anyAbandonedWorkers() {
    return processState().abandonedRunning.load() > 0;
}

void exitProcess(int code) {
    if (anyAbandonedWorkers()) {
        // Static destructors would run under the feet of the abandoned thread.
        fflush(nullptr);
        // _exit does not flush stdio buffers, hence the fflush before it.
        _exit(code);
    }
    std::exit(code);
}

void setWorkerPriority(Worker& worker, ThreadPriority priority) {
    if (worker.shared) {
        applyPriority(worker.shared->tid.load(), priority);
    }
}

void setCurrentThreadPriority(ThreadPriority priority) {
    applyPriority(int(gettid()), priority);
}

int currentThreadNice() {
    return niceOf(int(gettid()));
}

void setCurrentThreadNice(int nice) {
    setpriority(PRIO_PROCESS, id_t(gettid()), nice);
}

void setCurrentThreadName(const char* name) {
    // Linux rejects a name longer than 15 characters and leaves the old one in place; the result
    // is ignored.
    pthread_setname_np(pthread_self(), name);
}

int niceForPriorityClass(PriorityClass priorityClass) {
    switch (priorityClass) {
        case PriorityClass::idle:
            return 19;
        case PriorityClass::belowNormal:
            return 10;
        case PriorityClass::normal:
            return 0;
        case PriorityClass::aboveNormal:
            return -5;
        case PriorityClass::high:
            return -10;
        case PriorityClass::realtime:
            return -20;
    }
    return 0;
}

void setProcessPriorityClass(PriorityClass priorityClass) {
    // Nice values belong to threads on Linux: move every thread, keeping each one's offset from
    // the main thread.
    int oldBase = niceOf(getpid());
    int newBase = niceForPriorityClass(priorityClass);
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        setpriority(PRIO_PROCESS, id_t(getpid()), newBase);
        return;
    }
    std::vector<int> tids;
    while (dirent* entry = readdir(tasks)) {
        int tid = std::atoi(entry->d_name);
        // atoi turns the "." and ".." entries into 0, which drops them.
        if (tid > 0) {
            tids.push_back(tid);
        }
    }
    closedir(tasks);
    for (int tid : tids) {
        // With the main thread at 0 and a worker at 5, belowNormal gives 10 and 15. The old base
        // is read before the loop because the main thread is itself in the list and its value
        // changes here.
        setpriority(PRIO_PROCESS, id_t(tid), newBase + (niceOf(tid) - oldBase));
    }
}

}  // namespace vivix

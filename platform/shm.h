// Named shared memory blocks and named auto-reset events shared between processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vivix {

// One process's attachment to a named block. Move-only; detaches when destroyed.
struct SharedMapping {
    void* data = nullptr;
    size_t size = 0;    // the block's actual size (a foreign creator may have used another)
    int fd = -1;        // the block; each attachment holds a shared lock on it while attached
    int serialFd = -1;  // companion lock that orders opens and closes across processes
    std::string shmName;

    SharedMapping() = default;
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedMapping(SharedMapping&& other) noexcept;
    SharedMapping& operator=(SharedMapping&& other) noexcept;
    ~SharedMapping();
};

// Attaches to the block called name (the program's own name, e.g.
// "VivixSonoDeckSharedFileMapping"). When no live user holds it, a fresh zero-filled block of
// size bytes is made and *created is set true (also after every earlier user died, even by
// SIGKILL); otherwise the existing block is mapped with its actual size in out.size and
// *created is false. created may be null. Returns false (out left detached) on failure.
bool openSharedMapping(const char* name, size_t size, SharedMapping& out, bool* created);
// Detaches; the last live user removes the name. Safe on a detached record.
void closeSharedMapping(SharedMapping& mapping);
// Removes the block's name and its companion lock object (tests and clean-up, when no one else
// uses the name any more); attached users keep their mapping.
void removeSharedMapping(const char* name);
// The POSIX object name used for a program name: '/' prefixed, other '/' replaced by '_'.
std::string posixObjectName(const char* name);

// A named auto-reset event (a POSIX named semaphore). Move-only; closes when destroyed.
struct SharedEvent {
    void* sem = nullptr;  // sem_t*
    std::string semName;

    SharedEvent() = default;
    SharedEvent(const SharedEvent&) = delete;
    SharedEvent& operator=(const SharedEvent&) = delete;
    SharedEvent(SharedEvent&& other) noexcept;
    SharedEvent& operator=(SharedEvent&& other) noexcept;
    ~SharedEvent();
};

enum class EventWait { signalled, timeout, failed };

// A timeout that never ends.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// Opens (creating when needed, unsignalled) the event called name, e.g. "SonoDeckNewFrameEvent".
bool openSharedEvent(const char* name, SharedEvent& out);
// Sets the event; a second signal before a wait leaves it set once. Any thread.
void signalEvent(SharedEvent& event);
// Waits up to timeoutMs (kWaitForever: no limit) for the event and resets it when it was set.
// Any thread.
EventWait waitEvent(SharedEvent& event, uint32_t timeoutMs);
// Closes this process's handle; the name stays for other users.
void closeSharedEvent(SharedEvent& event);
// Removes the event's name (tests and clean-up); open handles keep working.
void removeSharedEvent(const char* name);

}  // namespace vivix

// Named shared memory blocks and named auto-reset events shared between the processes of one
// user's session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vivix {

// The folder that holds this session's named objects: $XDG_RUNTIME_DIR when it is set, else a
// folder of this user's own ("vivix-<uid>") in the system's shared-memory folder (or /tmp), made
// when missing. Either must be a folder owned by this user that no one else may enter. False with
// the reason in `error` when there is no such folder. Any thread.
bool sharedObjectFolder(std::string& folder, std::string& error);

// The path of the object called name in that folder ('/' in the name becomes '_'); "" when there
// is no folder. Any thread.
std::string sharedObjectPath(const char* name);

// One process's attachment to a named block. Move-only; detaches when destroyed.
struct SharedMapping {
    void* data = nullptr;
    size_t size = 0;        // the block's actual size (a foreign creator may have used another)
    int fd = -1;            // the block; each attachment holds a shared lock on it while attached
    int serialFd = -1;      // companion lock that orders opens and closes across processes
    std::string path;       // the block's file; its lock is path + ".lock"
    bool detached = false;  // the block shrank under us: `data` is now private memory

    SharedMapping() = default;
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    SharedMapping(SharedMapping&& other) noexcept;
    SharedMapping& operator=(SharedMapping&& other) noexcept;
    ~SharedMapping();
};

// Attaches to the block called name (the program's own name, e.g.
// "VivixSonoDeckSharedFileMapping") in sharedObjectFolder(). When no live user holds it, a fresh
// zero-filled block of size bytes is made and *created is set true (also after every earlier user
// died, even by SIGKILL); otherwise the existing block is mapped with its actual size in out.size
// and *created is false. created may be null. Returns false (out left detached) on failure, with
// the reason (the folder, the file and the system's words) in *error when error is not null.
bool openSharedMapping(const char* name, size_t size, SharedMapping& out, bool* created,
                       std::string* error = nullptr);
// Detaches; the last live user removes the block and its lock object. Safe on a detached record.
void closeSharedMapping(SharedMapping& mapping);
// Removes the block's name and its lock object (tests and clean-up, when no one else uses the
// name any more); attached users keep their mapping.
void removeSharedMapping(const char* name);

// After a fault: when the block is now smaller than this mapping (another process truncated it)
// or cannot be checked, the mapping is replaced in place by private memory holding what could
// still be read, so that no access through `data` faults again. True when the mapping is (or
// already was) private. Any thread.
bool detachShrunkMapping(SharedMapping& mapping);

// A named auto-reset event: a process-shared semaphore in a small file of sharedObjectFolder().
// Move-only; closes when destroyed.
struct SharedEvent {
    void* sem = nullptr;  // sem_t* inside the mapped file
    std::string path;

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
// False with the reason in *error (when not null) on failure.
bool openSharedEvent(const char* name, SharedEvent& out, std::string* error = nullptr);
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

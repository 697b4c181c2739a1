#include "platform/shm.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fault_guard.h"

namespace vivix {

// The objects are files in the user's runtime folder (a memory file system), mapped shared: the
// platform's named objects lived in the user's session, so two users, and two sessions with
// their own runtime folders, never meet (docs/DEVIATIONS.md, "Platform mappings").
//
// Who is attached is kept in the kernel, not in the block: every attachment holds a shared
// flock() on the block's descriptor, and the kernel drops it when the process ends, however it
// ends. An opener that can take the lock exclusively therefore knows no one else is attached. A
// companion ".lock" file orders opens and closes so that a close removing the block and an open
// of the same name cannot interleave; the last user removes it with the block while holding it,
// and an opener that got the lock of a removed file starts over.

namespace {

int flockRetry(int fd, int op) {
    int r;
    do {
        r = flock(fd, op);
    } while (r != 0 && errno == EINTR);
    return r;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

void setError(std::string* error, const std::string& what, int err) {
    if (error != nullptr) {
        *error = what + ": " + std::strerror(err);
    }
}

// A folder owned by this user that no one else may enter.
bool isPrivateFolder(const std::string& folder, std::string& error) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        error = "the folder \"" + folder + "\" cannot be used: " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        error = "the folder \"" + folder + "\" is not a private folder of this user";
        return false;
    }
    return true;
}

// The lock of a block, held exclusively: the file that is at lockPath while we hold it.
int lockSerial(const std::string& lockPath, std::string* error) {
    for (;;) {
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            setError(error, "cannot open \"" + lockPath + "\"", errno);
            return -1;
        }
        if (flockRetry(fd, LOCK_EX) != 0) {
            setError(error, "cannot lock \"" + lockPath + "\"", errno);
            close(fd);
            return -1;
        }
        struct stat held {
        }, named{};
        if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return fd;
        }
        close(fd);  // the last user removed it while we waited: take the new one
    }
}

// A fresh zero-filled block of size at path, locked exclusively; -1 on failure.
int createFreshBlock(const std::string& path, size_t size, std::string* error) {
    unlink(path.c_str());
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setError(error, "cannot create \"" + path + "\"", errno);
        return -1;
    }
    if (flockRetry(fd, LOCK_EX | LOCK_NB) != 0) {
        setError(error, "cannot lock \"" + path + "\"", errno);
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    // Reserves the memory now, so that a full memory file system fails here and not later with
    // a fault on first touch.
    const int err = posix_fallocate(fd, 0, off_t(size));
    if (err != 0 && (err != EOPNOTSUPP || ftruncate(fd, off_t(size)) != 0)) {
        setError(error, "cannot make \"" + path + "\" " + std::to_string(size) + " bytes long",
                 err != EOPNOTSUPP ? err : errno);
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    return fd;
}

// Replacing a shrunk mapping must not race with another thread doing the same.
std::mutex gDetachLock;

}  // namespace

bool sharedObjectFolder(std::string& folder, std::string& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        folder = runtime;
        return isPrivateFolder(folder, error);
    }
    struct stat st {};
    const std::string base =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    folder = base + "/vivix-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    return isPrivateFolder(folder, error);
}

std::string sharedObjectPath(const char* name) {
    std::string folder, error;
    if (name == nullptr || *name == 0 || !sharedObjectFolder(folder, error)) {
        return "";
    }
    std::string path = folder + "/";
    for (const char* p = name; *p != 0; ++p) {
        path += *p == '/' ? '_' : *p;
    }
    return path;
}

bool openSharedMapping(const char* name, size_t size, SharedMapping& out, bool* created,
                       std::string* error) {
    closeSharedMapping(out);
    if (created != nullptr) {
        *created = false;
    }
    if (name == nullptr || *name == 0 || size == 0) {
        if (error != nullptr) {
            *error = "no name or no size";
        }
        return false;
    }
    std::string folder, folderError;
    if (!sharedObjectFolder(folder, folderError)) {
        if (error != nullptr) {
            *error = folderError;
        }
        return false;
    }
    std::string path = sharedObjectPath(name);
    int serialFd = lockSerial(path + ".lock", error);
    if (serialFd < 0) {
        return false;
    }
    bool fresh = false;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setError(error, "cannot open \"" + path + "\"", errno);
    } else if (flockRetry(fd, LOCK_EX | LOCK_NB) == 0) {
        // No live user: whatever is there was left by users that died; start over.
        close(fd);
        fd = createFreshBlock(path, size, error);
        fresh = true;
    }
    size_t actual = 0;
    if (fd >= 0 && flockRetry(fd, LOCK_SH) != 0) {
        setError(error, "cannot lock \"" + path + "\"", errno);
    } else if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            actual = size_t(st.st_size);
        } else if (error != nullptr) {
            *error = "\"" + path + "\" is empty";
        }
    }
    void* data = MAP_FAILED;
    if (actual > 0) {
        data = mmap(nullptr, actual, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            setError(error, "cannot map \"" + path + "\"", errno);
        }
    }
    if (data == MAP_FAILED) {
        if (fresh) {
            unlink(path.c_str());
        }
        closeFd(fd);
        flockRetry(serialFd, LOCK_UN);
        close(serialFd);
        return false;
    }
    flockRetry(serialFd, LOCK_UN);
    out.data = data;
    out.size = actual;
    out.fd = fd;
    out.serialFd = serialFd;
    out.path = std::move(path);
    out.detached = false;
    if (created != nullptr) {
        *created = fresh;
    }
    return true;
}

void closeSharedMapping(SharedMapping& mapping) {
    if (mapping.fd < 0) {
        return;
    }
    flockRetry(mapping.serialFd, LOCK_EX);
    if (mapping.data != nullptr) {
        munmap(mapping.data, mapping.size);
    }
    // Converting our shared lock to an exclusive one succeeds only when no one else holds it.
    if (flockRetry(mapping.fd, LOCK_EX | LOCK_NB) == 0) {
        unlink(mapping.path.c_str());
        unlink((mapping.path + ".lock").c_str());
    }
    closeFd(mapping.fd);
    flockRetry(mapping.serialFd, LOCK_UN);
    closeFd(mapping.serialFd);
    mapping.data = nullptr;
    mapping.size = 0;
    mapping.path.clear();
    mapping.detached = false;
}

void removeSharedMapping(const char* name) {
    const std::string path = sharedObjectPath(name);
    if (!path.empty()) {
        unlink(path.c_str());
        unlink((path + ".lock").c_str());
    }
}

bool detachShrunkMapping(SharedMapping& mapping) {
    std::lock_guard<std::mutex> g(gDetachLock);
    if (mapping.data == nullptr) {
        return false;
    }
    if (mapping.detached) {
        return true;
    }
    struct stat st {};
    const bool checked = fstat(mapping.fd, &st) == 0;
    if (checked && st.st_size >= 0 && size_t(st.st_size) >= mapping.size) {
        return false;
    }
    // What is left of the block can still be read, unless it shrinks further meanwhile.
    std::vector<unsigned char> kept(checked ? size_t(st.st_size) : 0);
    FaultInfo fault;
    if (!kept.empty() &&
        !runGuarded(fault, [&] { std::memcpy(kept.data(), mapping.data, kept.size()); })) {
        kept.clear();
    }
    void* p = mmap(mapping.data, mapping.size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) {
        return false;
    }
    if (!kept.empty()) {
        std::memcpy(p, kept.data(), kept.size());
    }
    mapping.detached = true;
    return true;
}

SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      size(std::exchange(other.size, 0)),
      fd(std::exchange(other.fd, -1)),
      serialFd(std::exchange(other.serialFd, -1)),
      path(std::move(other.path)),
      detached(std::exchange(other.detached, false)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
    if (this != &other) {
        closeSharedMapping(*this);
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
        fd = std::exchange(other.fd, -1);
        serialFd = std::exchange(other.serialFd, -1);
        path = std::move(other.path);
        detached = std::exchange(other.detached, false);
    }
    return *this;
}

SharedMapping::~SharedMapping() {
    closeSharedMapping(*this);
}

namespace {

void* mapEventFile(int fd) {
    void* p = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Makes a new event beside path and publishes it there in one step (a hard link, which fails
// when another process published one first). 1: published, 0: someone else's is there, -1: error.
int publishNewEvent(const std::string& path, void*& sem, std::string* error) {
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot create \"" + temp + "\"", errno);
        return -1;
    }
    void* p = ftruncate(fd, off_t(sizeof(sem_t))) == 0 ? mapEventFile(fd) : nullptr;
    int result = -1;
    if (p == nullptr) {
        setError(error, "cannot make the event \"" + path + "\"", errno);
    } else if (sem_init(static_cast<sem_t*>(p), 1, 0) != 0) {
        setError(error, "cannot make the event \"" + path + "\"", errno);
    } else if (link(temp.c_str(), path.c_str()) == 0) {
        sem = p;
        result = 1;
    } else if (errno == EEXIST) {
        result = 0;
    } else {
        setError(error, "cannot create \"" + path + "\"", errno);
    }
    if (result != 1 && p != nullptr) {
        munmap(p, sizeof(sem_t));
    }
    close(fd);
    unlink(temp.c_str());
    return result;
}

}  // namespace

bool openSharedEvent(const char* name, SharedEvent& out, std::string* error) {
    closeSharedEvent(out);
    if (name == nullptr || *name == 0) {
        if (error != nullptr) {
            *error = "no name";
        }
        return false;
    }
    std::string folder, folderError;
    if (!sharedObjectFolder(folder, folderError)) {
        if (error != nullptr) {
            *error = folderError;
        }
        return false;
    }
    const std::string path = sharedObjectPath(name);
    for (;;) {
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            struct stat st {};
            void* p = nullptr;
            if (fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof(sem_t)) {
                p = mapEventFile(fd);
            } else if (error != nullptr) {
                *error = "\"" + path + "\" is not an event";
            }
            close(fd);
            if (p == nullptr) {
                return false;
            }
            out.sem = p;
            out.path = path;
            return true;
        }
        if (errno != ENOENT) {
            setError(error, "cannot open \"" + path + "\"", errno);
            return false;
        }
        void* sem = nullptr;
        const int made = publishNewEvent(path, sem, error);
        if (made < 0) {
            return false;
        }
        if (made == 1) {
            out.sem = sem;
            out.path = path;
            return true;
        }
    }
}

void signalEvent(SharedEvent& event) {
    auto* sem = static_cast<sem_t*>(event.sem);
    if (sem == nullptr) {
        return;
    }
    // An event is set or not: a signal while it is set adds nothing. The check and the post are
    // not one step (docs/DEVIATIONS.md, "Platform mappings").
    int value = 0;
    if (sem_getvalue(sem, &value) == 0 && value > 0) {
        return;
    }
    sem_post(sem);
}

EventWait waitEvent(SharedEvent& event, uint32_t timeoutMs) {
    auto* sem = static_cast<sem_t*>(event.sem);
    if (sem == nullptr) {
        return EventWait::failed;
    }
    if (timeoutMs == kWaitForever) {
        while (sem_wait(sem) != 0) {
            if (errno != EINTR) {
                return EventWait::failed;
            }
        }
        return EventWait::signalled;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += time_t(timeoutMs / 1000);
    deadline.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_clockwait(sem, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno == ETIMEDOUT) {
            return EventWait::timeout;
        }
        if (errno != EINTR) {
            return EventWait::failed;
        }
    }
    return EventWait::signalled;
}

void closeSharedEvent(SharedEvent& event) {
    if (event.sem != nullptr) {
        munmap(event.sem, sizeof(sem_t));
        event.sem = nullptr;
    }
    event.path.clear();
}

void removeSharedEvent(const char* name) {
    const std::string path = sharedObjectPath(name);
    if (!path.empty()) {
        unlink(path.c_str());
    }
}

SharedEvent::SharedEvent(SharedEvent&& other) noexcept
    : sem(std::exchange(other.sem, nullptr)), path(std::move(other.path)) {}

SharedEvent& SharedEvent::operator=(SharedEvent&& other) noexcept {
    if (this != &other) {
        closeSharedEvent(*this);
        sem = std::exchange(other.sem, nullptr);
        path = std::move(other.path);
    }
    return *this;
}

SharedEvent::~SharedEvent() {
    closeSharedEvent(*this);
}

}  // namespace vivix

#include "platform/shm.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

namespace vivix {

// Who is attached is kept in the kernel, not in the block: every attachment holds a shared
// flock() on the block's descriptor, and the kernel drops it when the process ends, however it
// ends. An opener that can take the lock exclusively therefore knows no one else is attached. A
// companion ".lock" object, never removed, orders opens and closes so that a close removing the
// name and an open of the same name cannot interleave. (docs/DEVIATIONS.md, "Platform mappings")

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

// A fresh zero-filled block of size under shmName, locked exclusively; -1 on failure.
int createFreshBlock(const std::string& shmName, size_t size) {
    shm_unlink(shmName.c_str());
    int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return -1;
    }
    if (flockRetry(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        shm_unlink(shmName.c_str());
        return -1;
    }
    return fd;
}

}  // namespace

std::string posixObjectName(const char* name) {
    std::string out = "/";
    for (const char* p = name; *p != 0; ++p) {
        out += *p == '/' ? '_' : *p;
    }
    return out;
}

bool openSharedMapping(const char* name, size_t size, SharedMapping& out, bool* created) {
    closeSharedMapping(out);
    if (created != nullptr) {
        *created = false;
    }
    if (name == nullptr || *name == 0 || size == 0) {
        return false;
    }
    std::string shmName = posixObjectName(name);
    std::string serialName = shmName + ".lock";
    int serialFd = shm_open(serialName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (serialFd < 0) {
        return false;
    }
    if (flockRetry(serialFd, LOCK_EX) != 0) {
        close(serialFd);
        return false;
    }
    bool fresh = false;
    int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flockRetry(fd, LOCK_EX | LOCK_NB) == 0) {
        // No live user: whatever is there was left by users that died; start over.
        close(fd);
        fd = createFreshBlock(shmName, size);
        fresh = true;
    }
    size_t actual = 0;
    if (fd >= 0 && flockRetry(fd, LOCK_SH) == 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            actual = size_t(st.st_size);
        }
    }
    void* data = MAP_FAILED;
    if (actual > 0) {
        data = mmap(nullptr, actual, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (data == MAP_FAILED) {
        if (fresh) {
            shm_unlink(shmName.c_str());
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
    out.shmName = std::move(shmName);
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
        shm_unlink(mapping.shmName.c_str());
    }
    closeFd(mapping.fd);
    flockRetry(mapping.serialFd, LOCK_UN);
    closeFd(mapping.serialFd);
    mapping.data = nullptr;
    mapping.size = 0;
    mapping.shmName.clear();
}

void removeSharedMapping(const char* name) {
    std::string shmName = posixObjectName(name);
    shm_unlink(shmName.c_str());
    shm_unlink((shmName + ".lock").c_str());
}

SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      size(std::exchange(other.size, 0)),
      fd(std::exchange(other.fd, -1)),
      serialFd(std::exchange(other.serialFd, -1)),
      shmName(std::move(other.shmName)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
    if (this != &other) {
        closeSharedMapping(*this);
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
        fd = std::exchange(other.fd, -1);
        serialFd = std::exchange(other.serialFd, -1);
        shmName = std::move(other.shmName);
    }
    return *this;
}

SharedMapping::~SharedMapping() {
    closeSharedMapping(*this);
}

bool openSharedEvent(const char* name, SharedEvent& out) {
    closeSharedEvent(out);
    if (name == nullptr || *name == 0) {
        return false;
    }
    std::string semName = posixObjectName(name);
    sem_t* sem = sem_open(semName.c_str(), O_CREAT, 0600, 0);
    if (sem == SEM_FAILED) {
        return false;
    }
    out.sem = sem;
    out.semName = std::move(semName);
    return true;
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
        sem_close(static_cast<sem_t*>(event.sem));
        event.sem = nullptr;
    }
    event.semName.clear();
}

void removeSharedEvent(const char* name) {
    sem_unlink(posixObjectName(name).c_str());
}

SharedEvent::SharedEvent(SharedEvent&& other) noexcept
    : sem(std::exchange(other.sem, nullptr)), semName(std::move(other.semName)) {}

SharedEvent& SharedEvent::operator=(SharedEvent&& other) noexcept {
    if (this != &other) {
        closeSharedEvent(*this);
        sem = std::exchange(other.sem, nullptr);
        semName = std::move(other.semName);
    }
    return *this;
}

SharedEvent::~SharedEvent() {
    closeSharedEvent(*this);
}

}  // namespace vivix

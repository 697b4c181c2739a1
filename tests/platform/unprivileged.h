// Test helper: runs a check in a child process that has no privileges over files it does not own,
// so read-only files and folders refuse it (the tests may run as root, whom no mode bit stops).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vivix::test {

// The user the child becomes when the tests run as root.
inline constexpr uid_t kUnprivilegedId = 65534;

// Runs `check` in a forked child (as kUnprivilegedId when this process is root) and returns its
// result, the child's exit code; -1 when the child could not run or died. The child uses no
// test framework: `check` returns 0 for success and a distinct code per failed step.
inline int runUnprivileged(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
                               setuid(kUnprivilegedId) != 0)) {
            _exit(100);
        }
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace vivix::test

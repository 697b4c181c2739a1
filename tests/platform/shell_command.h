// Test helper: runs a shell command and keeps what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vivix::test {

// Runs `cmd` through the shell with its stderr sent to `stderrTo` ("/dev/null", or "&1" to keep
// it with stdout); its exit status (-1 when it did not exit) and its output in `out`.
inline int runShell(const std::string& cmd, std::string& out, const char* stderrTo = "/dev/null") {
    out.clear();
    FILE* p = popen((cmd + " 2>" + stderrTo).c_str(), "r");
    if (p == nullptr)
        return -1;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr)
        out += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vivix::test

// Test helpers for the installed program: shell commands with their output, and an install of
// the build folder into a temporary prefix.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "tests/platform/temp_folder.h"

namespace vivix::test {

struct CommandResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

inline CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A path quoted for the shell.
inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool haveCommand(const char* name) {
    return runCommand(std::string("command -v ") + name).status == 0;
}

// `cmake --install` of the build folder into `prefix`; empty text on success, else the output.
inline std::string installInto(const std::string& prefix) {
    const CommandResult r = runCommand("cmake --install " + shellQuote(VIVIX_BINARY_DIR) +
                                       " --prefix " + shellQuote(prefix));
    return r.status == 0 ? std::string() : r.output;
}

}  // namespace vivix::test

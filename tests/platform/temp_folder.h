// Test helpers: a temporary folder removed with its contents, and an environment variable set
// for one test and put back afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vivix::test {

struct TempFolder {
    std::string path;

    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vivix-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path = made != nullptr ? made : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        // Read-only files inside must not keep the folder alive.
        for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

struct ScopedEnv {
    std::string name;
    std::optional<std::string> saved;

    // value null unsets the variable.
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(variable)) {
            saved = old;
        }
        if (value != nullptr) {
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }
    ~ScopedEnv() {
        if (saved) {
            setenv(name.c_str(), saved->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

}  // namespace vivix::test

// Test helpers for the peer: a scratch folder removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vivix::sonotest {

struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonodeck-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        path = made != nullptr ? made : "";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace vivix::sonotest

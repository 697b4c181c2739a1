#include "platform/desktop_refresh.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace vivix {

void refreshDesktopDatabases() {
    const std::string data = dataHome();
    const struct {
        const char* tool;
        const char* folder;
    } kTools[] = {{"update-desktop-database", "applications"}, {"update-mime-database", "mime"}};
    for (const auto& t : kTools) {
        const std::string folder = joinPath(data, t.folder);
        if (!isFolder(folder))
            continue;
        // Both tools are optional; where one is missing there is nothing it would refresh.
        ProcessHandle p;
        if (startProgram(t.tool, {folder}, p) && !waitProcess(p, 10000))
            terminateProcess(p);
    }
}

}  // namespace vivix

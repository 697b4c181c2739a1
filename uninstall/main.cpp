// vivix-uninstall ("UnInstall.EXE" in the program folder): removes what setup made.
#include <cstdio>
#include <cstring>

#include "platform/desktop_refresh.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window/message_box.h"
#include "uninstall/uninstaller.h"

// Gives the uninstaller its real message boxes and process start, then turns its result into an
// exit code.
int main(int argc, char** argv) {
    using namespace vivix;
    // Answered before the registry is opened, so it works even where that would fail.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vivix-uninstall %s\n", VIVIX_RELEASE_DATE);
        return 0;
    }
    Registry reg;
    if (const Result opened = openDefaultRegistry(reg); !opened) {
        std::fprintf(stderr, "vivix-uninstall: the registry cannot be opened: %s\n",
                     opened.reason.c_str());
        return 1;
    }
    UninstallHooks hooks;
    hooks.ask = [](const std::string& text, const std::string& title) {
        return showMessageBox(text, title, MessageBoxIcon::question, true);
    };
    hooks.inform = [](const std::string& text, const std::string& title) {
        showMessageBox(text, title, MessageBoxIcon::information, false);
    };
    hooks.start = [](const std::string& path) {
        ProcessHandle copy;
        return startProgram(path, {}, copy);
    };
    hooks.refreshDesktop = refreshDesktopDatabases;
    // The program's own path decides what happens: from the program folder it starts a copy and
    // ends here, and that copy asks and removes. Relaunched and declined both count as success;
    // only failed gives 1.
    const UninstallResult r = runUninstall(reg, selfExecutablePath(), hooks);
    return r == UninstallResult::failed ? 1 : 0;
}

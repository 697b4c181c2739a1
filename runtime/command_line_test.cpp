#include "runtime/command_line_test.h"

#include <cstdio>

#include "framework/module_lists.h"
#include "platform/files.h"
#include "platform/window/command_line.h"
#include "runtime/saver_runtime.h"
#include "store/legacy_display.h"
#include "store/old_display_file.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

bool isPlainFile(const std::string& path) {
    return !path.empty() && fileExists(path) && !isFolder(path);
}

}  // namespace

bool isPreviewMode(const std::vector<std::string>& args) {
    return parseCommandLine(args).mode == CommandMode::Preview;
}

bool beginCommandLineTest(SaverRuntime& rt, const std::string& displayFile,
                          const std::string& extraWord) {
    Store& store = rt.store;
    if (store.registry == nullptr)
        return false;
    // The arguments arrive whole (a path with blanks is one); a further word that names a file
    // stands for the display, as the fourth word of the command line did.
    const std::string file = isPlainFile(extraWord) ? extraWord : displayFile;
    if (!isPlainFile(file)) {
        // Said rather than passed over in silence: the user asked for a display (see
        // docs/DEVIATIONS.md, "A display file that does not exist").
        if (!displayFile.empty())
            std::fprintf(stderr, "vivix: no display file \"%s\"; the active display plays\n",
                         (extraWord.empty() ? displayFile : displayFile + " " + extraWord).c_str());
        return false;
    }
    if (const Result readable = checkReadable(file); !readable) {
        std::fprintf(stderr, "vivix: the display file %s; the active display plays\n",
                     readable.reason.c_str());
        return false;
    }
    rt.savedActiveName.clear();
    readSettingsString(store, "Active", rt.savedActiveName);
    bool testRun = false;
    if (isOldDisplayFile(file) != 0) {
        if (importOldDisplayFile(store, kTestingDisplayName, file) != 0) {
            // The binary format converts through the legacy tree into a display file.
            prepareFirstStart(store);
            loadLegacyDisplay(store, kTestingDisplayName);
            deleteLegacyDisplay(store, kTestingDisplayName);
            saveDisplay(store, kTestingDisplayName);
            testRun = true;
        }
    } else {
        testRun = copyFile(file, displayFilePath(store, kTestingDisplayName), false);
    }
    if (testRun)
        writeSettingsString(store, "Active", kTestingDisplayName);
    // The loads above only served the conversion; drawing start loads the test display again.
    freeAllModuleLists(rt.fw);
    return testRun;
}

void endCommandLineTest(SaverRuntime& rt) {
    if (rt.store.registry != nullptr) {
        deleteDisplay(rt.store, kTestingDisplayName);
        writeSettingsString(rt.store, "Active", rt.savedActiveName);
    }
    rt.testRun = false;
}

bool passwordCheck(SaverRuntime&) {
    return true;
}

}  // namespace vivix

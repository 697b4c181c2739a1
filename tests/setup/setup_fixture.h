// Test helpers for the installer: a temporary home with its own registry, a fake source folder
// (a release unpacked by a user) and a setup record over both whose hooks record what they see.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "setup/setup_install.h"
#include "store/settings_key.h"
#include "tests/platform/temp_folder.h"

namespace vivix::test {

// Makes the application object on the first call and hands the same one back afterwards. The
// platform variable is set before the constructor runs, because Qt reads it there. argc and argv
// are static because QApplication keeps references to them for its whole life.
inline QApplication& qtApp() {
    static const bool platform = setenv("QT_QPA_PLATFORM", VIVIX_QT_PLATFORM, 1) == 0;
    (void)platform;
    static int argc = 1;
    static char name[] = "test_setup";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct SetupHome {
    // Declared first because members are built in declaration order and the initialisers below
    // read temp.path.
    TempFolder temp;
    ScopedEnv home{"HOME", temp.path.c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (temp.path + "/.config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (temp.path + "/.local/share").c_str()};
    std::string source = temp.path + "/Downloads/vivix-release";
    SetupEnv env;
    std::vector<std::string> messages;  // captions shown
    std::vector<std::string> progressTexts;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    std::function<void(const std::string& caption)> onMessage;

    SetupHome() {
        qtApp();
        put(source + "/vivix-setup.exe", "#!/bin/sh\necho the program\n");
        put(source + "/libvivix-settings.so", "the settings");
        put(source + "/UnInstall.EXE", "#!/bin/sh\necho the uninstaller\n");
        put(source + "/ReadMe.TXT", "read me");
        put(source + "/License.TXT", "license");
        put(source + "/File_ID.DIZ", "id");
        put(source + "/Slogan.TXT", "Palette dreams{and more}\r\n");
        put(source + "/Sample One.VVX", "[Display]\n");
        put(source + "/Sample Two.vvx", "[Display]\n");
        // Runs after the ScopedEnv members have pointed HOME and the XDG folders into the
        // temporary home, so the registry and the paths worked out from them stay inside it.
        initSetupEnv(env, temp.path + "/.config/vivix/registry.sqlite");
        env.sourceFolder = source;
        env.programPath = source + "/vivix-setup.exe";
        // The hooks capture this, so a SetupHome must stay where it was built. A copy's hooks
        // would still write into the first object.
        env.hooks.progress = [this](const std::string& t, int) { progressTexts.push_back(t); };
        env.hooks.message = [this](const std::string&, const std::string& caption) {
            messages.push_back(caption);
            // Called after the caption is recorded and before the message hook returns, so a test
            // can change the disk while the installation waits for its answer.
            if (onMessage)
                onMessage(caption);
        };
        env.hooks.start = [this](const std::string& path, const std::vector<std::string>& args) {
            started.emplace_back(path, args);
            return true;
        };
        env.hooks.sleep = [](uint32_t) {};
        // A fixed processor speed keeps the stored Speed value the same on whatever machine runs
        // the tests.
        env.hooks.processorMhz = [] { return 266u; };
    }
    // A failed ASSERT_TRUE here leaves put but not the calling test, which carries on with a
    // failure recorded.
    void put(const std::string& path, const std::string& text = "x") {
        makeFolders(std::filesystem::path(path).parent_path().string());
        ASSERT_TRUE(writeFileAtomic(path, text));
    }
    std::string setting(const char* name) {
        std::string out;
        readSettingsString(env.store, name, out);
        return out;
    }
    // Every file below the home (relative paths), without the registry database's files.
    std::set<std::string> files() {
        // Folders are left out, so comparing two of these sets says nothing about empty folders.
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(temp.path)) {
            if (!e.is_regular_file() && !e.is_symlink())
                continue;
            const std::string rel = std::filesystem::relative(e.path(), temp.path).string();
            // Matches the name anywhere in the path, which also drops SQLite's side files such as
            // registry.sqlite-journal, as these come and go.
            if (rel.find("registry.sqlite") == std::string::npos)
                out.insert(rel);
        }
        return out;
    }
};

}  // namespace vivix::test

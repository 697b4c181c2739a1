// Test helpers for the configuration pages: one QApplication for the binary, a temporary home
// with its own registry, a ConfigState started as the program starts it, and hooks that answer
// questions, count beeps and fake the screen depth.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "../platform/temp_folder.h"
#include "config/config_program.h"
#include "config/config_state.h"
#include "store/settings_key.h"

namespace vivix::test {

inline QApplication& qtApp() {
    // Every test of a binary runs on its one platform: offscreen, or xcb for the X11 tests.
    static const bool platform = setenv("QT_QPA_PLATFORM", VIVIX_QT_PLATFORM, 1) == 0;
    (void)platform;
    static int argc = 1;
    static char name[] = "test_config";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until `done` holds or `ms` pass; true when it held.
inline bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

struct ConfigEnv {
    TempFolder temp;
    ScopedEnv home{"HOME", temp.path.c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (temp.path + "/config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (temp.path + "/data").c_str()};
    ConfigState cs;
    // What the hooks saw and answer.
    std::vector<std::string> questions;  // captions asked
    bool answer = false;
    int beeps = 0;
    int32_t depth = 8;

    // The sheet gets a shared block of the test's own.
    ConfigEnv() {
        qtApp();
        cs.haveRegistry = openRegistry(cs.registry, temp.path + "/registry.sqlite").ok();
        initConfigState(cs);
        const std::string tag = std::to_string(getpid()) + "-" + std::to_string(serial()++);
        cs.mappingName = "VivixConfigTest-" + tag;
        cs.eventName = "VivixConfigTestEvent-" + tag;
        cs.hooks.context = this;
        cs.hooks.askYesNo = [](void* c, QWidget*, const QString&, const QString& caption,
                               QMessageBox::Icon) {
            auto& e = *static_cast<ConfigEnv*>(c);
            e.questions.push_back(caption.toStdString());
            return e.answer;
        };
        cs.hooks.beep = [](void* c) { ++static_cast<ConfigEnv*>(c)->beeps; };
        cs.hooks.screenBits = [](void* c) { return static_cast<ConfigEnv*>(c)->depth; };
        // Test runs start nothing.
        cs.store.hooks.startTestSaver = [](Store&) { return true; };
        started = beginConfiguration(cs);
    }
    ~ConfigEnv() {
        if (started)
            endConfiguration(cs, false);
    }
    ConfigEnv(const ConfigEnv&) = delete;
    ConfigEnv& operator=(const ConfigEnv&) = delete;

    std::string active() { return readActiveName(cs); }
    int32_t stored(const char* name) {
        int32_t v = -12345;
        readSettingsNumber(cs.store, name, v);
        return v;
    }
    static int& serial() {
        static int n = 0;
        return n;
    }
    bool started = false;
};

}  // namespace vivix::test

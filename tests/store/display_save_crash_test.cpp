// A save killed at any moment leaves either the old or the new display whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/profile.h"
#include "store/display_file.h"
#include "store/saved_displays.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

using DisplaySaveCrashTest = StoreFixture;

// Version v of the display: 1 + v % 3 Bezier instances whose Speed is v, a custom palette whose
// every colour is (v, v, v). Each version takes some thirty file writes to save.
void makeVersion(StoreEnv& env, int32_t v) {
    freeAllModuleLists(env.fw);
    for (int i = 0; i < 1 + v % 3; ++i) {
        addModuleInstance(env.fw, kModuleBezier)->value[0] = v;
    }
    env.palette().effect = {kEffectCustom, kEffectRamp, kEffectRamp};
    env.palette().custom.fill(CustomColor{uint8_t(v), uint8_t(v), uint8_t(v), 1});
}

// Whole: the instances, their Speed and every custom colour belong to one version.
void expectWhole(StoreEnv& env, int iteration) {
    ASSERT_EQ(1, loadDisplay(env.store, "Victim")) << iteration;
    const int32_t v = env.fw.moduleLists[kModuleBezier]->value[0];
    EXPECT_EQ(1 + v % 3, env.count(kModuleBezier)) << iteration;
    for (const ModuleInstance* m = env.fw.moduleLists[kModuleBezier]; m != nullptr; m = m->next) {
        EXPECT_EQ(v, m->value[0]) << iteration;
    }
    for (const CustomColor& c : env.palette().custom) {
        ASSERT_EQ((CustomColor{uint8_t(v), uint8_t(v), uint8_t(v), 1}), c) << iteration;
    }
}

TEST_F(DisplaySaveCrashTest, AKilledWriterLeavesTheOldOrTheNewDisplayWhole) {
    const std::string folder = useFolder();
    makeVersion(*this, 1);
    ASSERT_TRUE(saveDisplay(store, "Victim"));
    std::mt19937 random(20261218);  // fixed seed: the same kill moments every run

    for (int iteration = 0; iteration < 40; ++iteration) {
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            // The child touches neither the registry nor the test framework.
            store.registry = nullptr;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (int32_t v = 2 + iteration * 1000; std::chrono::steady_clock::now() < end; ++v) {
                makeVersion(*this, v % 200 + 2);
                std::string name = "Victim";
                writeDisplayFile(store, name, folder);
            }
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        expectWhole(*this, iteration);
    }

    // Only the display itself matches the display search; the killed writers' half-written
    // files (and those of the file layer beneath them) go at the next start-up.
    EXPECT_EQ(1u, countDisplays(store));
    writeSettingsString(store, "Active", "Victim");
    store.settingsKeyExisted = true;
    startDisplays(store);
    EXPECT_EQ(std::vector<std::string>{"Victim.VVX"}, findFiles(folder, "*"));
}

}  // namespace
}  // namespace vivix::test

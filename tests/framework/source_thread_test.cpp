#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "framework/control_source.h"
#include "framework/random.h"
#include "framework_fixture.h"

namespace vivix {
namespace {

// The drawing and the palette thread evaluate sources at once, sharing the automatic-gain range
// and the random generator without a lock, as the saver does.
TEST(SourceThreadTest, DrawingAndPaletteThreadsEvaluateSideBySide) {
    test::FrameworkEnv env;
    env.block.soundRunning = 1;
    env.block.moduleSoundEnabled = 1;
    env.block.autoGain = 1;
    env.block.levelCount = 4;
    env.block.leftLevel = 2.0f;
    env.block.rightLevel = 1.0f;
    env.block.bandsA[2] = 3.0f;
    const auto work = [&env](int32_t id) {
        float state = 0.5f;
        bool finite = true;
        for (int i = 0; i < 20000; ++i) {
            finite &= std::isfinite(evaluateSource(env.fw, id, state, 6.0f, 0.0f, 100.0f));
            nextRandom(env.fw);
        }
        return finite;
    };
    bool paletteOk = false;
    std::thread palette([&] { paletteOk = work(kSourceFirstBand + 2); });
    const bool drawingOk = work(kSourceVolume);
    palette.join();
    EXPECT_TRUE(drawingOk);
    EXPECT_TRUE(paletteOk);
    EXPECT_FLOAT_EQ(env.fw.soundRange.volumeMax, 0.375f);
}

}  // namespace
}  // namespace vivix

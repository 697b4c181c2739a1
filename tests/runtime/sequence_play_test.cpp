// Sequencer displays in the running saver: at drawing start and when the configuration program's
// preview switches to one, a Random instance takes the Sequencer's place and plays the list, each
// display for its own time.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/draw_thread.h"
#include "runtime/frame_requests.h"
#include "runtime_fixture.h"
#include "sequencing/random_play.h"

namespace vivix::test {
namespace {

struct SequencePlay : RuntimeFixture {
    // Saves three one-instance displays A, B, C and the ordered sequence `name` of A 1 s, B 2 s,
    // C 3 s.
    void saveShow(const std::string& name) {
        DisplayMaker maker(registry.reg);
        registerBuiltinKind(maker.fw, kModuleCyclic, kScriptedEntries);
        for (const char* display : {"A", "B", "C"}) {
            freeAllModuleLists(maker.fw);
            ASSERT_NE(addModuleInstance(maker.fw, kModuleCyclic), nullptr);
            ASSERT_TRUE(saveDisplay(maker.store, display));
        }
        freeAllModuleLists(maker.fw);
        addModuleInstance(maker.fw, kModuleSequencer);
        maker.store.display.sequenceItems = {item("A", 1), item("B", 2), item("C", 3)};
        maker.store.display.orderedPlay = 1;
        ASSERT_TRUE(saveDisplay(maker.store, name));
    }
    static SequenceItem item(const char* name, int32_t seconds) {
        SequenceItem i;
        std::snprintf(i.displayName, sizeof i.displayName, "%s", name);
        i.seconds = seconds;
        i.clearFirst = 1;
        return i;
    }
    // Runs frames until the display playing has changed `changes` times; the names in order and
    // the tick of each change.
    std::vector<std::pair<std::string, uint32_t>> playChanges(int changes) {
        std::vector<std::pair<std::string, uint32_t>> seen{
            {rt->store.display.name, tickCount(rt->clock)}};
        for (int frame = 0; frame < 2000 && int(seen.size()) <= changes; ++frame) {
            EXPECT_EQ(runFrame(*rt), FrameOutcome::Drawn);
            if (rt->store.display.name != seen.back().first)
                seen.emplace_back(rt->store.display.name, tickCount(rt->clock));
        }
        return seen;
    }
    void expectTheShowCycles() {
        EXPECT_EQ(rt->fw.moduleLists[kModuleSequencer], nullptr);
        EXPECT_EQ(rt->fw.kindActive[kModuleSequencer], 0u);
        ASSERT_NE(rt->fw.moduleLists[kModuleRandom], nullptr);
        EXPECT_EQ(rt->fw.kindActive[kModuleRandom], 1u);
        EXPECT_NE(rt->fw.moduleLists[kModuleCyclic], nullptr) << "the first item plays";
        const auto seen = playChanges(3);
        ASSERT_EQ(seen.size(), 4u);
        const char* names[] = {"A", "B", "C", "A"};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(seen[i].first, names[i]);
        // Each for its own time (frames are some tens of milliseconds apart).
        const uint32_t holds[] = {1000, 2000, 3000};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(seen[i].first);
            const uint32_t held = seen[i + 1].second - seen[i].second;
            EXPECT_GE(held, holds[i]);
            EXPECT_LT(held, holds[i] + 100);
        }
    }
};

TEST_F(SequencePlay, ASequenceAtDrawingStartCyclesEachDisplayForItsOwnTime) {
    saveShow("Show");
    registry.setString("Active", "Show");
    startDrawing(*rt);
    EXPECT_EQ(rt->store.display.name, "A");
    expectTheShowCycles();
    endDrawing(*rt);
}

// The configuration program's preview of a sequence: the saver switches to it as to any display.
TEST_F(SequencePlay, APreviewOfASequencePlaysItInsteadOfGoingBlack) {
    saveShow("Preview");
    registry.setString("Active", "C");
    startDrawing(*rt);
    ASSERT_EQ(rt->store.display.name, "C");
    rt->block->previewRequest = 1;
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(rt->block->previewRequest, 0u);
    EXPECT_EQ(rt->store.display.name, "A");
    expectTheShowCycles();
    endDrawing(*rt);
}

}  // namespace
}  // namespace vivix::test

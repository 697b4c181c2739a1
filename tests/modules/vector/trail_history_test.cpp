#include "modules/vector/trail_history.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/framework.h"

namespace vivix {
namespace {

// What a ring of 5 does with frames 1..frames and a trail of `length`: the frame each one
// replays in black (0: none), then what is left to erase at a close.
struct Played {
    std::vector<int> replayed;
    std::vector<int> leftOver;
};

Played play(int32_t length, int frames, bool running) {
    Framework fw;
    ModuleInstance m;
    m.framework = &fw;
    fw.running = true;
    TrailHistory<int, 5> t;
    EXPECT_TRUE(makeTrail(t));
    restartTrail(t, length);
    Played p;
    for (int f = 1; f <= frames; ++f) {
        storeFrame(t, f);
        const int* due = advanceTrail(t);
        p.replayed.push_back(due != nullptr ? *due : 0);
    }
    fw.running = running;
    while (const int* f = nextLeftOverFrame(m, t))
        p.leftOver.push_back(*f);
    return p;
}

TEST(TrailHistory, ReplaysEachFrameTheTrailsLengthLaterAndLeavesTheRestForTheClose) {
    struct Case {
        int32_t length;
        int frames;
        bool running;
        std::vector<int> replayed;
        std::vector<int> leftOver;
    };
    const Case kCases[] = {
        {2, 6, true, {0, 0, 1, 2, 3, 4}, {5, 6}},
        {4, 3, true, {0, 0, 0}, {1, 2, 3}},                       // not full yet: all of it is left
        {4, 9, true, {0, 0, 0, 0, 1, 2, 3, 4, 5}, {6, 7, 8, 9}},  // round the ring
        {5, 7, true, {0, 0, 0, 0, 0, 0, 0}, {}},                  // the ring's size: kept for good
        {-3, 3, true, {1, 2, 3}, {}},  // driven below 1: each frame right after it is drawn
        {2, 6, false, {0, 0, 1, 2, 3, 4}, {}},  // shutting down: the rest stays on the screen
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", " << c.frames << " frames"
                                        << (c.running ? "" : ", shutting down"));
        const Played p = play(c.length, c.frames, c.running);
        EXPECT_EQ(p.replayed, c.replayed);
        EXPECT_EQ(p.leftOver, c.leftOver);
    }
}

}  // namespace
}  // namespace vivix

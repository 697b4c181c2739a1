// The trail of the kinds that draw every frame again in black a trail's length later (Bezier,
// Line, Whip, Cube, Squiggle, Cyclic): a ring of the last frames' records with a write and a read
// index. Each frame the kind stores its record, draws it, then replays the oldest one in black once
// the trail is full; at a restart and at close it replays what is left. What a record holds and how
// it is drawn stay the kind's own. Drawing thread.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "framework/module_kit.h"

namespace vivix {

// `Size` frames of history; a trail of `Size` frames or more is kept for good.
template <typename Frame, int32_t Size>
struct TrailHistory {
    std::unique_ptr<Frame[]> frames;  // the ring; null until makeTrail
    int32_t length;                   // frames a figure stays before its black replay
    int32_t framesDrawn;              // since the restart, counted until the replay starts
    int32_t writeIndex;               // slot of the next frame stored
    int32_t readIndex;                // slot of the next frame replayed in black
};

// Makes the ring (DoPreInitialize); false when memory runs out.
template <typename Frame, int32_t Size>
bool makeTrail(TrailHistory<Frame, Size>& t) {
    t.frames = makeArray<Frame>(size_t(Size));
    return t.frames != nullptr;
}

// DoPreInitialize of a kind whose state keeps its ring in `trail`: the zero-filled state with
// its ring, or null, after reporting kNoBuffersText, when either cannot be had.
template <typename State>
State* makeTrailState(ModuleInstance& m) {
    State* s = makeState<State>(m);
    if (s && makeTrail(s->trail))
        return s;
    reportProblem(m, kNoBuffersText);
    releaseState<State>(m);
    return nullptr;
}

// Starts an empty trail of `length` frames. A length outside the ring (one driven below 1)
// starts at the first slot and replays each frame right after it is drawn (docs/DEVIATIONS.md,
// "Counts of the filled kinds").
template <typename Frame, int32_t Size>
void restartTrail(TrailHistory<Frame, Size>& t, int32_t length) {
    t.length = length;
    t.framesDrawn = 0;
    t.writeIndex = t.readIndex = length >= 0 && length < Size ? length : 0;
}

// Stores the frame about to be drawn. The frames handed back for the black replay may be used up
// by it (a pen turned): their slots are written again before they are read.
template <typename Frame, int32_t Size>
void storeFrame(TrailHistory<Frame, Size>& t, const Frame& f) {
    t.frames[t.writeIndex] = f;
}

// After the stored frame is drawn: the frame due for its black replay now, or null while the
// trail is still growing or kept for good. Moves on to the next frame.
template <typename Frame, int32_t Size>
Frame* advanceTrail(TrailHistory<Frame, Size>& t) {
    Frame* due = nullptr;
    if (t.length < Size && t.length <= t.framesDrawn) {
        due = &t.frames[t.readIndex];
        t.readIndex = (t.readIndex + 1) % Size;
    } else if (t.framesDrawn < INT32_MAX) {
        ++t.framesDrawn;  // a trail kept for good counts on: Line's strips alternate with it
    }
    t.writeIndex = (t.writeIndex + 1) % Size;
    return due;
}

// At a restart and at close: the oldest frame still on the screen, to be replayed in black, or
// null when none is left or the trail is kept for good. While the saver is shutting down the
// trail stays on the screen.
template <typename Frame, int32_t Size>
Frame* nextLeftOverFrame(const ModuleInstance& m, TrailHistory<Frame, Size>& t) {
    if (t.length >= Size || t.readIndex == t.writeIndex || !m.framework->running.load())
        return nullptr;
    Frame* f = &t.frames[t.readIndex];
    t.readIndex = (t.readIndex + 1) % Size;
    return f;
}

}  // namespace vivix

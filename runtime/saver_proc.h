// ScreenSaverProc: the saver window's procedure, a plain function over the saver's record and
// one message, as the frame hands it every message first.
#pragma once

namespace vivix {

struct SaverRuntime;
struct SaverFrame;
struct Message;

// Handles one message; true when it is finished here, false to hand it on to the frame's
// default procedure. Runs under a fault guard: a fault writes "ScreenSaverProc" to "Exception"
// and ends the message loop with exit code 43. Window thread.
bool screenSaverProc(SaverRuntime& rt, SaverFrame& frame, Message& m);

// The same as the frame's WindowProc; `context` is the SaverRuntime.
bool saverWindowProc(void* context, SaverFrame& frame, Message& m);

// Key down: acts on a hot key and returns true; false for any other key. Window thread.
bool handleHotKey(SaverRuntime& rt, SaverFrame& frame, const Message& m);

// Mouse movement under the wake rules: true when the message is swallowed, false when it goes
// to the default procedure (closeRequested then set). Window thread.
bool handleMouseMove(SaverRuntime& rt);

}  // namespace vivix

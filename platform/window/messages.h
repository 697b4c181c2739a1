// The messages the saver frame hands to the program's window procedure: a plain record per
// message, translated from SDL and X11 events (or made up by the frame itself).
#pragma once

#include <cstdint>

namespace vivix {

enum class MessageKind : uint8_t {
    Create,           // once, before anything else; set `result` to -1 to fail the creation
    EraseBackground,  // once after creation, and again whenever the frame is invalidated
    Activate,         // `active`: the window gained (true) or lost (false) the focus
    KeyDown,          // `vk`, `sideVk`, `repeat`
    KeyUp,            // `vk`, `sideVk`
    SysKeyDown,       // a key pressed with Alt held (or Alt or F10 itself)
    SysKeyUp,
    LeftButtonDown,  // `x`, `y`
    RightButtonDown,
    MiddleButtonDown,
    MouseMove,  // `x`, `y` in client coordinates
    Size,       // the client area became `x` by `y` pixels
    Close,      // asks the window to close; `forced` when the frame ends regardless (SIGTERM)
    Destroy,    // the window is going away (or its parent went away)
    Timer,      // `timerId` of a timer set with setFrameTimer
    Quit,       // ends the message loop with exit code `result`; never reaches the procedure
};

struct Message {
    MessageKind kind = MessageKind::Create;
    int32_t vk = 0;      // key messages: virtual-key code, kVkShift for either Shift key
    int32_t sideVk = 0;  // key messages: left and right told apart (kVkLShift...), else vk
    bool repeat = false;
    bool active = false;
    bool forced = false;
    int32_t x = 0, y = 0;
    uint32_t timerId = 0;
    int32_t result = 0;
};

constexpr Message makeMessage(MessageKind kind) {
    Message m;
    m.kind = kind;
    return m;
}

}  // namespace vivix

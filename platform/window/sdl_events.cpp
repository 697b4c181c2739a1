/*
 * Turns single SDL events into the frame's messages. pumpSdl passes in each event it takes and
 * dispatches the result only when translateSdlEvent returns true. Key events also go through
 * sdlKeyToVk, which finds the virtual-key code by arithmetic for letters and digits and by table
 * search for the rest. Nothing is remembered between calls, so a message depends on its event
 * alone.
 */
#include "platform/window/sdl_events.h"

#include "platform/window/virtual_keys.h"

namespace vivix {

namespace {

struct KeyCode {
    SDL_Keycode key;
    int32_t vk;
    int32_t sideVk;  // 0: same as vk
};

// Searched from the top, and the first matching row wins. Several SDL keys may share a code, as
// Return and keypad Enter do.
constexpr KeyCode kKeyTable[] = {
    {SDLK_BACKSPACE, kVkBack, 0},
    {SDLK_TAB, kVkTab, 0},
    {SDLK_RETURN, kVkReturn, 0},
    {SDLK_KP_ENTER, kVkReturn, 0},
    {SDLK_LSHIFT, kVkShift, kVkLShift},
    {SDLK_RSHIFT, kVkShift, kVkRShift},
    {SDLK_LCTRL, kVkControl, kVkLControl},
    {SDLK_RCTRL, kVkControl, kVkRControl},
    {SDLK_LALT, kVkMenu, kVkLMenu},
    {SDLK_RALT, kVkMenu, kVkRMenu},
    {SDLK_PAUSE, kVkPause, 0},
    {SDLK_CAPSLOCK, kVkCapital, 0},
    {SDLK_ESCAPE, kVkEscape, 0},
    {SDLK_SPACE, kVkSpace, 0},
    {SDLK_PAGEUP, kVkPrior, 0},
    {SDLK_PAGEDOWN, kVkNext, 0},
    {SDLK_END, kVkEnd, 0},
    {SDLK_HOME, kVkHome, 0},
    {SDLK_LEFT, kVkLeft, 0},
    {SDLK_UP, kVkUp, 0},
    {SDLK_RIGHT, kVkRight, 0},
    {SDLK_DOWN, kVkDown, 0},
    {SDLK_PRINTSCREEN, kVkSnapshot, 0},
    {SDLK_INSERT, kVkInsert, 0},
    {SDLK_DELETE, kVkDelete, 0},
    {SDLK_LGUI, kVkLWin, 0},
    {SDLK_RGUI, kVkRWin, 0},
    {SDLK_APPLICATION, kVkApps, 0},
    {SDLK_KP_0, kVkNumpad0, 0},
    {SDLK_KP_1, kVkNumpad0 + 1, 0},
    {SDLK_KP_2, kVkNumpad0 + 2, 0},
    {SDLK_KP_3, kVkNumpad0 + 3, 0},
    {SDLK_KP_4, kVkNumpad0 + 4, 0},
    {SDLK_KP_5, kVkNumpad0 + 5, 0},
    {SDLK_KP_6, kVkNumpad0 + 6, 0},
    {SDLK_KP_7, kVkNumpad0 + 7, 0},
    {SDLK_KP_8, kVkNumpad0 + 8, 0},
    {SDLK_KP_9, kVkNumpad0 + 9, 0},
    {SDLK_KP_MULTIPLY, kVkMultiply, 0},
    {SDLK_KP_PLUS, kVkAdd, 0},
    {SDLK_KP_MINUS, kVkSubtract, 0},
    {SDLK_KP_PERIOD, kVkDecimal, 0},
    {SDLK_KP_DIVIDE, kVkDivide, 0},
    {SDLK_NUMLOCKCLEAR, kVkNumLock, 0},
    {SDLK_SCROLLLOCK, kVkScroll, 0},
    {SDLK_SEMICOLON, kVkOem1, 0},
    {SDLK_EQUALS, kVkOemPlus, 0},
    {SDLK_PLUS, kVkOemPlus, 0},  // layouts with an unshifted '+' key
    {SDLK_COMMA, kVkOemComma, 0},
    {SDLK_MINUS, kVkOemMinus, 0},
    {SDLK_PERIOD, kVkOemPeriod, 0},
    {SDLK_SLASH, kVkOem2, 0},
    {SDLK_BACKQUOTE, kVkOem3, 0},
    {SDLK_LEFTBRACKET, kVkOem4, 0},
    {SDLK_BACKSLASH, kVkOem5, 0},
    {SDLK_RIGHTBRACKET, kVkOem6, 0},
    {SDLK_QUOTE, kVkOem7, 0},
};

// Position gives the number: index 0 is F1. SDL's codes jump between F12 and F13, so subtraction
// would not do. The search loop's bound of 24 must match this list.
constexpr SDL_Keycode kFunctionKeys[] = {
    SDLK_F1,  SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,  SDLK_F6,  SDLK_F7,  SDLK_F8,
    SDLK_F9,  SDLK_F10, SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15, SDLK_F16,
    SDLK_F17, SDLK_F18, SDLK_F19, SDLK_F20, SDLK_F21, SDLK_F22, SDLK_F23, SDLK_F24,
};

}  // namespace

int32_t sdlKeyToVk(SDL_Keycode key, int32_t* sideVk) {
    int32_t vk = 0, side = 0;
    // SDL's letter codes are lowercase ASCII: SDLK_c (99) minus SDLK_a (97) gives kVkA + 2.
    if (key >= SDLK_a && key <= SDLK_z)
        vk = int32_t(key - SDLK_a) + kVkA;
    else if (key >= SDLK_0 && key <= SDLK_9)
        vk = int32_t(key - SDLK_0) + kVk0;
    else {
        for (int i = 0; i < 24 && vk == 0; ++i)
            if (kFunctionKeys[i] == key)
                vk = vkF(i + 1);
        for (const KeyCode& k : kKeyTable)
            if (vk == 0 && k.key == key) {
                vk = k.vk;
                side = k.sideVk;
            }
    }
    // Left Shift gives kVkShift with kVkLShift here; Escape gives kVkEscape in both; an unknown
    // key gives 0 in both.
    if (sideVk)
        *sideVk = side ? side : vk;
    return vk;
}

bool translateSdlEvent(const SDL_Event& e, Message& out) {
    out = Message{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = e.key.keysym.sym;
            // A key without a code still becomes a message, with vk 0, so the default procedure
            // can end the saver on it.
            out.vk = sdlKeyToVk(key, &out.sideVk);
            out.repeat = e.key.repeat != 0;
            // As on the platform: keys pressed with Alt held, Alt itself and F10 are system keys.
            bool sys = (e.key.keysym.mod & KMOD_ALT) != 0 || key == SDLK_LALT || key == SDLK_RALT ||
                       key == SDLK_F10;
            bool down = e.type == SDL_KEYDOWN;
            // Alt is also matched by key above because its own release can arrive with the
            // modifier already cleared. Press and release may differ in kind: Alt+C goes down as
            // SysKeyDown, but comes up as KeyUp if Alt was let go first.
            out.kind = sys ? (down ? MessageKind::SysKeyDown : MessageKind::SysKeyUp)
                           : (down ? MessageKind::KeyDown : MessageKind::KeyUp);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            out.x = e.button.x;
            out.y = e.button.y;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    out.kind = MessageKind::LeftButtonDown;
                    return true;
                case SDL_BUTTON_RIGHT:
                    out.kind = MessageKind::RightButtonDown;
                    return true;
                case SDL_BUTTON_MIDDLE:
                    out.kind = MessageKind::MiddleButtonDown;
                    return true;
                default:
                    // Other buttons make no message, though x and y are already filled in.
                    return false;
            }
        case SDL_MOUSEMOTION:
            out.kind = MessageKind::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            return true;
        case SDL_QUIT:
            // Close rather than Quit, so the window procedure sees it first and the default one
            // sends Destroy before the loop ends.
            out.kind = MessageKind::Close;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.kind = MessageKind::Close;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.kind = MessageKind::Activate;
                    out.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    return true;
                // SDL sends this for size changes made by the program as well as by the user;
                // dispatchFrameMessage copies x and y into the frame's width and height.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.kind = MessageKind::Size;
                    out.x = e.window.data1;
                    out.y = e.window.data2;
                    return true;
                default:
                    return false;
            }
        // The event pushed by wakeSdl ends here too: it interrupts the wait without producing a
        // message.
        default:
            return false;
    }
}

}  // namespace vivix

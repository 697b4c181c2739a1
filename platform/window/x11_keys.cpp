/*
 * Translates X11 key symbols into virtual-key codes. Contiguous runs (letters, digits, keypad
 * digits, function keys) are computed by offset, and other keys are looked up in a constant table.
 * In the child window, handleEvent passes the symbol of a forwarded key here and drops the key
 * when the result is 0. Nothing here is mutable, so concurrent calls need no locking.
 */
#include "platform/window/x11_keys.h"

#include <X11/keysym.h>

#include "platform/window/virtual_keys.h"

namespace vivix {

namespace {

struct KeysymCode {
    uint32_t keysym;
    int32_t vk;
    int32_t sideVk;  // 0: same as vk
};

// Several symbols may share one code: both Enter keys give kVkReturn, and plus and equal give
// kVkOemPlus. The search takes the first match, so a symbol listed twice would use its earlier
// row.
constexpr KeysymCode kKeysymTable[] = {
    {XK_BackSpace, kVkBack, 0},
    {XK_Tab, kVkTab, 0},
    {XK_ISO_Left_Tab, kVkTab, 0},
    {XK_Return, kVkReturn, 0},
    {XK_KP_Enter, kVkReturn, 0},
    {XK_Shift_L, kVkShift, kVkLShift},
    {XK_Shift_R, kVkShift, kVkRShift},
    {XK_Control_L, kVkControl, kVkLControl},
    {XK_Control_R, kVkControl, kVkRControl},
    {XK_Alt_L, kVkMenu, kVkLMenu},
    {XK_Alt_R, kVkMenu, kVkRMenu},
    {XK_Pause, kVkPause, 0},
    {XK_Caps_Lock, kVkCapital, 0},
    {XK_Escape, kVkEscape, 0},
    {XK_space, kVkSpace, 0},
    {XK_Prior, kVkPrior, 0},
    {XK_Next, kVkNext, 0},
    {XK_End, kVkEnd, 0},
    {XK_Home, kVkHome, 0},
    {XK_Left, kVkLeft, 0},
    {XK_Up, kVkUp, 0},
    {XK_Right, kVkRight, 0},
    {XK_Down, kVkDown, 0},
    {XK_Print, kVkSnapshot, 0},
    {XK_Insert, kVkInsert, 0},
    {XK_Delete, kVkDelete, 0},
    {XK_KP_Delete, kVkDelete, 0},
    {XK_Super_L, kVkLWin, 0},
    {XK_Super_R, kVkRWin, 0},
    {XK_Menu, kVkApps, 0},
    {XK_KP_Multiply, kVkMultiply, 0},
    {XK_KP_Add, kVkAdd, 0},
    {XK_KP_Subtract, kVkSubtract, 0},
    {XK_KP_Decimal, kVkDecimal, 0},
    {XK_KP_Divide, kVkDivide, 0},
    {XK_Num_Lock, kVkNumLock, 0},
    {XK_Scroll_Lock, kVkScroll, 0},
    {XK_semicolon, kVkOem1, 0},
    {XK_equal, kVkOemPlus, 0},
    {XK_plus, kVkOemPlus, 0},
    {XK_comma, kVkOemComma, 0},
    {XK_minus, kVkOemMinus, 0},
    {XK_period, kVkOemPeriod, 0},
    {XK_slash, kVkOem2, 0},
    {XK_grave, kVkOem3, 0},
    {XK_bracketleft, kVkOem4, 0},
    {XK_backslash, kVkOem5, 0},
    {XK_bracketright, kVkOem6, 0},
    {XK_apostrophe, kVkOem7, 0},
};

}  // namespace

int32_t x11KeysymToVk(uint32_t keysym, int32_t* sideVk) {
    int32_t vk = 0, side = 0;
    // Both letter cases end at the same code: XK_c and XK_C are each 2 past their start, giving 2
    // + 65 = 67. Likewise XK_KP_7 gives 7 + 96 = 103, and XK_F5 gives vkF(5) = 116.
    if (keysym >= XK_a && keysym <= XK_z)
        vk = int32_t(keysym - XK_a) + kVkA;
    else if (keysym >= XK_A && keysym <= XK_Z)
        vk = int32_t(keysym - XK_A) + kVkA;
    else if (keysym >= XK_0 && keysym <= XK_9)
        vk = int32_t(keysym - XK_0) + kVk0;
    else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        vk = int32_t(keysym - XK_KP_0) + kVkNumpad0;
    else if (keysym >= XK_F1 && keysym <= XK_F24)
        vk = vkF(int(keysym - XK_F1) + 1);
    else
        for (const KeysymCode& k : kKeysymTable)
            if (k.keysym == keysym) {
                vk = k.vk;
                side = k.sideVk;
                break;
            }
    // XK_Shift_R returns 16 with side code 161; XK_Tab has side 0, so both results are 9.
    if (sideVk)
        *sideVk = side ? side : vk;
    return vk;
}

}  // namespace vivix

// The platform's virtual-key codes, as the saver's hot keys and key messages carry them.
#pragma once

#include <cstdint>

namespace vivix {

constexpr int32_t kVkBack = 8;
constexpr int32_t kVkTab = 9;
constexpr int32_t kVkReturn = 13;
constexpr int32_t kVkShift = 16;
constexpr int32_t kVkControl = 17;
constexpr int32_t kVkMenu = 18;  // Alt
constexpr int32_t kVkPause = 19;
constexpr int32_t kVkCapital = 20;
constexpr int32_t kVkEscape = 27;
constexpr int32_t kVkSpace = 32;
constexpr int32_t kVkPrior = 33;  // Page Up
constexpr int32_t kVkNext = 34;   // Page Down
constexpr int32_t kVkEnd = 35;
constexpr int32_t kVkHome = 36;
constexpr int32_t kVkLeft = 37;
constexpr int32_t kVkUp = 38;
constexpr int32_t kVkRight = 39;
constexpr int32_t kVkDown = 40;
constexpr int32_t kVkSnapshot = 44;  // Print Screen
constexpr int32_t kVkInsert = 45;
constexpr int32_t kVkDelete = 46;
constexpr int32_t kVk0 = 48;  // '0'..'9' are 48..57
constexpr int32_t kVkA = 65;  // 'A'..'Z' are 65..90
constexpr int32_t kVkLWin = 91;
constexpr int32_t kVkRWin = 92;
constexpr int32_t kVkApps = 93;
constexpr int32_t kVkNumpad0 = 96;  // numeric keypad 0..9 are 96..105
constexpr int32_t kVkMultiply = 106;
constexpr int32_t kVkAdd = 107;
constexpr int32_t kVkSubtract = 109;
constexpr int32_t kVkDecimal = 110;
constexpr int32_t kVkDivide = 111;
constexpr int32_t kVkF1 = 112;  // F1..F24 are 112..135
constexpr int32_t kVkNumLock = 144;
constexpr int32_t kVkScroll = 145;
constexpr int32_t kVkLShift = 160;
constexpr int32_t kVkRShift = 161;
constexpr int32_t kVkLControl = 162;
constexpr int32_t kVkRControl = 163;
constexpr int32_t kVkLMenu = 164;
constexpr int32_t kVkRMenu = 165;
constexpr int32_t kVkOem1 = 186;       // ';'
constexpr int32_t kVkOemPlus = 187;    // '='
constexpr int32_t kVkOemComma = 188;   // ','
constexpr int32_t kVkOemMinus = 189;   // '-'
constexpr int32_t kVkOemPeriod = 190;  // '.'
constexpr int32_t kVkOem2 = 191;       // '/'
constexpr int32_t kVkOem3 = 192;       // '`'
constexpr int32_t kVkOem4 = 219;       // '['
constexpr int32_t kVkOem5 = 220;       // '\'
constexpr int32_t kVkOem6 = 221;       // ']'
constexpr int32_t kVkOem7 = 222;       // '\''

// Code of function key n (1..24).
constexpr int32_t vkF(int n) {
    return kVkF1 + n - 1;
}
// Code of a letter ('A'..'Z' or 'a'..'z') or digit key.
constexpr int32_t vkChar(char c) {
    return (c >= 'a' && c <= 'z') ? int32_t(c - 'a' + 'A') : int32_t(c);
}

}  // namespace vivix

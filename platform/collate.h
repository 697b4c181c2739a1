// Text ordering under the user's locale, as the platform's locale string comparison sorted lists.
#pragma once

namespace vivix {

// Compares two zero-terminated texts by the collation of the user's locale (LC_ALL,
// LC_COLLATE, LANG); under the "C"/"POSIX" locale, or when the locale cannot be made, without
// regard to ASCII case. Ties are broken without case, then byte by byte, so the order is total.
// Negative, 0 or positive. Any thread (the locale is made once and never changed).
int compareLocaleText(const char* a, const char* b);

}  // namespace vivix

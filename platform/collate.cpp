#include "platform/collate.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/ascii.h"

namespace vivix {
namespace {

// The locale name the C library takes for collation from the environment.
const char* collationName() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != 0) {
            return value;
        }
    }
    return "C";
}

// Byte-order locales: "C", "POSIX" and "C.<codeset>" sort capitals before all small letters.
bool isByteOrderLocale(const char* name) {
    return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

// The user's collation, made once; null under a byte-order locale or when it cannot be made.
// The process-wide locale is never touched, so other threads' formatting stays as it was.
locale_t userCollation() {
    static const locale_t made = [] {
        if (isByteOrderLocale(collationName())) {
            return locale_t(0);
        }
        return newlocale(LC_COLLATE_MASK, "", locale_t(0));
    }();
    return made;
}

}  // namespace

int compareLocaleText(const char* a, const char* b) {
    if (locale_t loc = userCollation(); loc != locale_t(0)) {
        if (int c = strcoll_l(a, b, loc); c != 0) {
            return c;
        }
    }
    if (int c = compareAsciiNoCase(a, b); c != 0) {
        return c;
    }
    return std::strcmp(a, b);
}

}  // namespace vivix

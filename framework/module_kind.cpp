/*
 * Finds a kind's id by a case-sensitive linear search of the name table, whose index is the id.
 */
#include "framework/module_kind.h"

#include <cstring>

namespace vivix {

int32_t moduleIdFromName(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    for (int32_t k = 0; k < kModuleKindCount; ++k) {
        if (std::strcmp(kModuleKindNames[k], name) == 0) {
            return k;
        }
    }
    return -1;
}

}  // namespace vivix

// The built-in module kinds present in this build.
#pragma once

#include "framework/framework.h"

namespace vivix {

// Registers the entry table of every built-in kind whose module is present (see
// builtin_kinds.cpp) with the framework record. Once per Framework, before any instance is made.
void registerBuiltinKinds(Framework& fw);

}  // namespace vivix

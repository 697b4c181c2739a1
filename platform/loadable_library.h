// Shared libraries opened at run time (the settings' Qt library, plug-ins).
#pragma once

#include <string>

namespace vivix {

// Opens the shared library at path with every symbol bound now and kept local to it. Null on
// failure, with the loader's reason in error. Any thread.
void* openLoadableLibrary(const std::string& path, std::string& error);
// The address of a symbol of an open library, or null when it has none. Any thread.
void* findLoadableSymbol(void* library, const char* name);
// Closes a library opened above (null is ignored). Any thread.
void closeLoadableLibrary(void* library);

}  // namespace vivix

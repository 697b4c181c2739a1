// Shared libraries opened at run time (the settings' Qt library, plug-ins).
#pragma once

#include <string>

namespace vivix {

// Opens the shared library at path with every symbol bound now and kept local to it. Null on
// failure, with the loader's reason in error. Any thread.
void* openLoadableLibrary(const std::string& path, std::string& error);
// The address of a symbol of an open library, or null when it has none. Any thread.
void* findLoadableSymbol(void* library, const char* name);
// The library at path when this process has it open already (a reference of its own, to be
// closed), else null; never opens it. Any thread.
void* findOpenLibrary(const std::string& path);
// Closes a library opened above (null is ignored). Any thread.
void closeLoadableLibrary(void* library);

}  // namespace vivix

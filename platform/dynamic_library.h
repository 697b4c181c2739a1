// Shared libraries loaded at run time (the plug-in modules): open, look up a symbol, release.
#pragma once

#include <string>

namespace vivix {

// Loads the shared library at `path` with every symbol bound now (a library whose references
// cannot all be resolved fails here, not later while drawing). Null on failure, with `error`
// saying why. Any thread.
void* openDynamicLibrary(const std::string& path, std::string& error);

// The address of the exported symbol `name`, or null when the library does not export it.
void* dynamicLibrarySymbol(void* library, const char* name);

// The library at `path` when this process has it loaded already (a handle of its own, to be
// released), else null; never loads it.
void* findLoadedDynamicLibrary(const std::string& path);

// Releases a library opened above (null: nothing).
void closeDynamicLibrary(void* library);

}  // namespace vivix

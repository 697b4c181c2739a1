/*
 * Wraps the dlopen family behind plain pointers, turning a failed load into a null handle plus a
 * message.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace vivix {

void* openDynamicLibrary(const std::string& path, std::string& error) {
    // RTLD_LOCAL: two plug-ins exporting the same entry names never see each other's.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "cannot be loaded";
    }
    return library;
}

void* dynamicLibrarySymbol(void* library, const char* name) {
    if (library == nullptr || name == nullptr)
        return nullptr;
    return dlsym(library, name);
}

void* findLoadedDynamicLibrary(const std::string& path) {
    // RTLD_NOLOAD loads nothing but still counts a reference on a hit, so each non-null result
    // needs its own closeDynamicLibrary.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

void closeDynamicLibrary(void* library) {
    if (library != nullptr)
        dlclose(library);
}

}  // namespace vivix

/*
 * Wraps the dynamic loader's calls so that callers handle libraries as plain pointers, with null
 * for failure.
 */
#include "platform/loadable_library.h"

#include <dlfcn.h>

namespace vivix {

void* openLoadableLibrary(const std::string& path, std::string& error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept for the
        // test.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot be loaded";
    }
    return library;
}

void* findLoadableSymbol(void* library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void* findOpenLibrary(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

void closeLoadableLibrary(void* library) {
    if (library != nullptr)
        dlclose(library);
}

}  // namespace vivix

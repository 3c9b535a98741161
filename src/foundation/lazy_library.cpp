/*
 * Opens a shared library at run time and finds its functions, putting the reason for any failure
 * into the caller's string.
 */
#include "foundation/lazy_library.h"

#include <dlfcn.h>

namespace qo {

void* openLazyLibrary(const char* soname, std::string& error) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : soname;
    }
    return handle;
}

void* lazySymbol(void* handle, const char* name, std::string& error) {
    void* symbol = ::dlsym(handle, name);
    // Only the first missing name is kept.
    if (symbol == nullptr && error.empty()) error = name;
    return symbol;
}

}  // namespace qo

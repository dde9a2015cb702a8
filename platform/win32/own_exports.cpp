/*
 * Finds a function by name in the library that contains this code and rejects matches from other
 * libraries. The library's loader handle and base address are worked out once, on the first
 * look-up, and then reused.
 */
#include "platform/win32/own_exports.h"

#include <dlfcn.h>

namespace {

struct STOwnLibrary {
    void* dl = nullptr;
    void* base = nullptr;
};

const STOwnLibrary& OwnLibrary() {
    static const STOwnLibrary library = [] {
        STOwnLibrary found;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&pFindOwnExport), &info) != 0) {
            // RTLD_NOLOAD yields a handle to the copy already in memory. If this fails, dl stays
            // null and look-ups answer null.
            found.dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            found.base = info.dli_fbase;
        }
        return found;
    }();
    return library;
}

}  // namespace

void* pFindOwnExport(const char* procName) {
    const STOwnLibrary& library = OwnLibrary();
    if (library.dl == nullptr || procName == nullptr) return nullptr;
    void* address = dlsym(library.dl, procName);
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase != library.base) {
        return nullptr;
    }
    return address;
}

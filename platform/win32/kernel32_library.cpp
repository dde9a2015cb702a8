// "kernel32.dll" as a stand-in library: its exports are this library's own kernel calls, so
// look-ups such as GetProcAddress(GetModuleHandleW(L"kernel32"), "SetThreadDescription")
// find what the stand-in offers and nothing else.
#include <dlfcn.h>

#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"

namespace {

struct PlatformLibrary {
    void* dl = nullptr;
    void* base = nullptr;
};

const PlatformLibrary& ThisLibrary() {
    static const PlatformLibrary library = [] {
        PlatformLibrary found;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&GetLastError), &info) != 0) {
            found.dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            found.base = info.dli_fbase;
        }
        return found;
    }();
    return library;
}

void* ResolveKernel32(const char* procName) {
    const PlatformLibrary& library = ThisLibrary();
    if (library.dl == nullptr) return nullptr;
    void* address = dlsym(library.dl, procName);
    // dlsym also searches the C library this one depends on; those are not kernel exports.
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase != library.base) {
        return nullptr;
    }
    return address;
}

const bool kRegistered = QxRegisterStandInLibrary(u"kernel32.dll", &ResolveKernel32) != FALSE;

}  // namespace

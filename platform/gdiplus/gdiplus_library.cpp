// "gdiplus.dll" as a stand-in library: its exports are this library's GDI+ calls, found by
// name, with a version resource for the file-version check.
#include <dlfcn.h>

#include <cstring>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/standin_libraries.h"
#include "platform/win32/version_info.h"

namespace {

struct PlatformLibrary {
    void* dl = nullptr;
    void* base = nullptr;
};

const PlatformLibrary& ThisLibrary() {
    static const PlatformLibrary library = [] {
        PlatformLibrary found;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&GdiplusStartup), &info) != 0) {
            found.dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            found.base = info.dli_fbase;
        }
        return found;
    }();
    return library;
}

void* ResolveGdiplus(const char* procName) {
    if (procName == nullptr || std::strncmp(procName, "Gdip", 4) != 0) return nullptr;
    const PlatformLibrary& library = ThisLibrary();
    if (library.dl == nullptr) return nullptr;
    void* address = dlsym(library.dl, procName);
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase != library.base)
        return nullptr;
    return address;
}

const bool kRegistered = QxRegisterStandInLibrary(u"gdiplus.dll", &ResolveGdiplus) != FALSE &&
                         QxSetStandInFileVersion(u"gdiplus.dll", u"10.0.19041.1") != FALSE;

}  // namespace

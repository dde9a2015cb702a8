#include "draw/gdiplus_runtime.h"

#include <mutex>

#include "platform/gdiplus/gdiplus_types.h"
#include "platform/win32/kernel.h"

namespace {

typedef Status(WINAPI* GdiplusStartupProc)(ULONG_PTR* token, const GdiplusStartupInput* input,
                                           GdiplusStartupOutput* output);
typedef void(WINAPI* GdiplusShutdownProc)(ULONG_PTR token);

struct GdiplusRuntime {
    std::mutex lock;
    bool bTried = false;
    bool bStarted = false;
    HMODULE hLibrary = nullptr;
    GdiplusShutdownProc pShutdown = nullptr;
    ULONG_PTR nToken = 0;  // 0 while GDI+ is not started by the module
};

GdiplusRuntime& Runtime() {
    static GdiplusRuntime runtime;
    return runtime;
}

template <typename Proc>
Proc pLookUp(HMODULE library, const char* name) {
    // Function pointers convert to one another only through a function-pointer type.
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void FreeLibraryOf(GdiplusRuntime& runtime) {
    if (runtime.hLibrary != nullptr) FreeLibrary(runtime.hLibrary);
    runtime.hLibrary = nullptr;
    runtime.pShutdown = nullptr;
}

bool bStart(GdiplusRuntime& runtime) {
    runtime.hLibrary = LoadLibraryW(u"gdiplus.dll");
    if (runtime.hLibrary == nullptr) return false;
    const auto startup = pLookUp<GdiplusStartupProc>(runtime.hLibrary, "GdiplusStartup");
    runtime.pShutdown = pLookUp<GdiplusShutdownProc>(runtime.hLibrary, "GdiplusShutdown");
    if (startup == nullptr || runtime.pShutdown == nullptr) {
        FreeLibraryOf(runtime);
        return false;
    }
    GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    ULONG_PTR token = 0;
    if (startup(&token, &input, nullptr) != Ok) {
        FreeLibraryOf(runtime);
        return false;
    }
    runtime.nToken = token;
    return true;
}

}  // namespace

bool bStartGdiplusOnce() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::mutex> guard(runtime.lock);
    if (!runtime.bTried) {
        runtime.bTried = true;
        runtime.bStarted = bStart(runtime);
    }
    return runtime.bStarted;
}

void StopGdiplusOnce() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::mutex> guard(runtime.lock);
    if (runtime.bStarted && runtime.pShutdown != nullptr) runtime.pShutdown(runtime.nToken);
    FreeLibraryOf(runtime);
    runtime.nToken = 0;
    runtime.bStarted = false;
    runtime.bTried = false;
}

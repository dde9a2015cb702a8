/*
 * Loads gdiplus.dll at run time and starts it along two independent paths, with all state in one
 * process-wide record behind one lock. Every successful counted start and the successful one-time
 * start hold one library reference each, and each path has its own token, so stopping one leaves
 * the other running. Each successful start therefore needs its matching stop. A stop shuts GDI+
 * down before it gives the library back.
 */
#include "draw/gdiplus_runtime.h"

#include <mutex>

#include "platform/gdiplus/gdiplus_types.h"
#include "platform/win32/kernel.h"

namespace {

typedef Status(WINAPI* GdiplusStartupProc)(ULONG_PTR* token, const GdiplusStartupInput* input,
                                           GdiplusStartupOutput* output);
typedef void(WINAPI* GdiplusShutdownProc)(ULONG_PTR token);

// The entry points the module fetches by name; the library counts as loaded only with all.
constexpr const char* kEntryPoints[] = {"GdiplusStartup",
                                        "GdiplusShutdown",
                                        "GdipGetImageEncoders",
                                        "GdipGetImageEncodersSize",
                                        "GdipCreateBitmapFromHBITMAP",
                                        "GdipSaveImageToFile",
                                        "GdipCreateFromHDC"};

struct GdiplusRuntime {
    // Recursive because the start and stop functions call bLoadGdiplus and ReleaseGdiplus while
    // holding it; a plain mutex would deadlock.
    std::recursive_mutex lock;
    HMODULE hLibrary = nullptr;
    // Above 0 exactly while the library handle and both function pointers are set.
    int nLoadCount = 0;
    // Set only when the library itself cannot be loaded, not when an entry point is missing.
    bool bLoadFailed = false;
    GdiplusStartupProc pStartup = nullptr;
    GdiplusShutdownProc pShutdown = nullptr;
    int nCountedStarts = 0;
    ULONG_PTR nCountedToken = 0;
    // Tells that a start was attempted; bOnceResult tells how it ended.
    bool bOnceDone = false;
    bool bOnceResult = false;
    ULONG_PTR nOnceToken = 0;
};

GdiplusRuntime& Runtime() {
    // Built at the first call, so use during static initialisation works too.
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
    // The pointers lead into the freed library, so they must go with the handle.
    runtime.pStartup = nullptr;
    runtime.pShutdown = nullptr;
}

// GdiplusStartup with version 1 and no output record; an exception counts as failure.
bool bRunStartup(GdiplusRuntime& runtime, ULONG_PTR* token) {
    GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    try {
        // GDI+ accepts a null output record because the zeroed input does not suppress its
        // background thread.
        return runtime.pStartup(token, &input, nullptr) == Ok;
    } catch (...) {
        return false;
    }
}

void RunShutdown(GdiplusRuntime& runtime, ULONG_PTR* token) {
    // A zero token means nothing was started. The token is cleared even when the shutdown throws,
    // so a repeated call does nothing.
    if (*token != 0 && runtime.pShutdown != nullptr) {
        try {
            runtime.pShutdown(*token);
        } catch (...) {
        }
    }
    *token = 0;
}

}  // namespace

bool bLoadGdiplus() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (runtime.bLoadFailed) return false;
    if (runtime.nLoadCount > 0) {
        ++runtime.nLoadCount;
        return true;
    }
    runtime.hLibrary = LoadLibraryW(u"gdiplus.dll");
    if (runtime.hLibrary == nullptr) {
        runtime.bLoadFailed = true;
        return false;
    }
    for (const char* name : kEntryPoints) {
        if (GetProcAddress(runtime.hLibrary, name) == nullptr) {
            // Freed directly because the count is still 0, at which ReleaseGdiplus would return
            // without doing anything.
            FreeLibraryOf(runtime);
            return false;
        }
    }
    runtime.pStartup = pLookUp<GdiplusStartupProc>(runtime.hLibrary, "GdiplusStartup");
    runtime.pShutdown = pLookUp<GdiplusShutdownProc>(runtime.hLibrary, "GdiplusShutdown");
    runtime.nLoadCount = 1;
    return true;
}

void ReleaseGdiplus() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    // Surplus releases are ignored, so the count cannot go below 0.
    if (runtime.nLoadCount <= 0) return;
    if (--runtime.nLoadCount == 0) FreeLibraryOf(runtime);
}

bool bStartGdiplusCounted() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    // Every start takes a library reference, not only the first, to match the one each stop gives
    // back. Two starts leave both counts 2 higher but run GdiplusStartup once.
    if (!bLoadGdiplus()) return false;
    if (runtime.nCountedStarts == 0) {
        ULONG_PTR token = 0;
        if (!bRunStartup(runtime, &token)) {
            // Gives back the reference just taken, so a failed start changes no count.
            ReleaseGdiplus();
            return false;
        }
        runtime.nCountedToken = token;
    }
    ++runtime.nCountedStarts;
    return true;
}

void StopGdiplusCounted() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (runtime.nCountedStarts < 1) return;
    // The shutdown must come first: the release may free the library and clear pShutdown, and
    // RunShutdown would then skip its call.
    if (--runtime.nCountedStarts == 0) RunShutdown(runtime, &runtime.nCountedToken);
    ReleaseGdiplus();
}

bool bStartGdiplusOnce() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (runtime.bOnceDone) return runtime.bOnceResult;
    // Marked before the attempt, so that both early returns below leave a cached failure.
    runtime.bOnceDone = true;
    runtime.bOnceResult = false;
    if (!bLoadGdiplus()) return false;
    ULONG_PTR token = 0;
    if (!bRunStartup(runtime, &token)) {
        ReleaseGdiplus();
        return false;
    }
    runtime.nOnceToken = token;
    runtime.bOnceResult = true;
    return true;
}

void StopGdiplusOnce() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (!runtime.bOnceDone) return;
    // A failed start already gave its reference back, so only the cached state is cleared then.
    if (runtime.bOnceResult) {
        RunShutdown(runtime, &runtime.nOnceToken);
        ReleaseGdiplus();
    }
    runtime.bOnceDone = false;
    runtime.bOnceResult = false;
}

int nGetGdiplusLoadCount() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    return runtime.nLoadCount;
}

void ForgetGdiplusLoadFailure() {
    GdiplusRuntime& runtime = Runtime();
    const std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    // A failure cached by bStartGdiplusOnce is not cleared here; that takes StopGdiplusOnce.
    runtime.bLoadFailed = false;
}

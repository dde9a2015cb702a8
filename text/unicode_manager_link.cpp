/*
 * Gives text layout its script lookup and right-to-left reordering through two components of the
 * VM. A static initialiser hands nScriptOf and bReorder to the layout code; both get their
 * component through pFetch, which keeps it in the one shared link. gLinkMutex guards that link's
 * pointers, both when they are filled and when ForgetUnicodeComponents clears them. Without a
 * component, nScriptOf answers -1 and bReorder false.
 */
#include "text/unicode_manager_link.h"

#include <mutex>

#include "draw/text_layout.h"
#include "foundation/vm_links.h"
#include "vm/protocol/unicode_components.h"

namespace {

// Tiles lay text out on worker threads: the lazy fetch is guarded.
std::mutex gLinkMutex;

// The member pointer picks which field of the link to fill, so both components share one lock and
// one request path.
IComposanteProxy* pFetch(IComposanteProxy* CUnicodeManagerLink::*slot, int32_t proxyCode,
                         const WCHAR* name) {
    std::lock_guard<std::mutex> lock(gLinkMutex);
    CUnicodeManagerLink& link = CUnicodeManagerLink::Instance();
    if (link.*slot == nullptr && gpVMServices != nullptr)
        link.*slot =
            gpVMServices->pQueryComposanteProxy(proxyCode, kUnicodeComposante, name, nullptr);
    return link.*slot;
}

int32_t nScriptOf(uint32_t codePoint) {
    auto* manager = static_cast<IUnicodeManagerProxy*>(CUnicodeManagerLink::pGetUnicodeManager());
    return manager ? manager->nGetScriptCode(codePoint) : -1;
}

bool bReorder(const WCHAR* text, int32_t length, CXString& out) {
    auto* renderer =
        static_cast<IUnicodeRendererProxy*>(CUnicodeManagerLink::pGetUnicodeRenderer());
    if (!renderer || length <= 0) return false;
    CXString buffer;
    if (buffer.nSetLengthPadded(length) != kStringOk || !buffer.pGetData()) return false;
    const int32_t written =
        renderer->nReorderText(text, length, buffer.pGetData(), length, 2, 1, 0);
    // A failure returns before `out` is assigned, so the caller's string keeps its old value.
    if (written < 0) return false;
    // The count is clamped to the buffer: with length 5, a result of 7 keeps 5 characters and a
    // result of 3 keeps 3.
    buffer.Truncate(written > length ? length : written);
    out = buffer;
    return true;
}

}  // namespace

CUnicodeManagerLink& CUnicodeManagerLink::Instance() {
    static CUnicodeManagerLink link{nullptr, nullptr};
    return link;
}

IComposanteProxy* CUnicodeManagerLink::pGetUnicodeManager() {
    return pFetch(&CUnicodeManagerLink::pUnicodeManager, kUnicodeManagerProxy, kUnicodeManagerName);
}

IComposanteProxy* CUnicodeManagerLink::pGetUnicodeRenderer() {
    return pFetch(&CUnicodeManagerLink::pUnicodeRenderer, kUnicodeRendererProxy,
                  kUnicodeRendererName);
}

// The VM owns these components' lifetime past the stop: they are forgotten, not released.
void ForgetUnicodeComponents() {
    std::lock_guard<std::mutex> lock(gLinkMutex);
    CUnicodeManagerLink& link = CUnicodeManagerLink::Instance();
    link.pUnicodeManager = nullptr;
    link.pUnicodeRenderer = nullptr;
}

// The comma expression registers both callbacks during static initialisation, then leaves the flag
// true.
extern "C" const bool gbLayoutUnicodeRegistered;
extern "C" const bool gbLayoutUnicodeRegistered =
    (SetLayoutUnicode(STLayoutUnicode{&nScriptOf, &bReorder}), true);

// The runtime's "HTTP" component as the SVG picture sees it: one proxy per transfer, asked of
// the VM's services object with proxy code 105, component 10, and released after it. Slot
// order is binding.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

struct STVMValueRecord;

inline constexpr int32_t kHttpProxy = 105;
inline constexpr int32_t kHttpComposante = 10;
inline constexpr WCHAR kHttpName[] = u"HTTP";

class IHttpProxy : public IComposanteProxy {
public:
    // Slot 7: fetches the URL (zero-terminated UTF-16); non-zero when a response body was
    // received. The six words are the caller's options (all 0).
    virtual int32_t bRequest(LPCWSTR url, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                             intptr_t e, intptr_t f) = 0;
    // Slot 8: stores the body of the last successful request in `out` as a VM buffer (type
    // 28); non-zero on success. The word is the caller's mode (2).
    virtual int32_t bGetContent(STVMValueRecord* out, int32_t mode) = 0;

protected:
    ~IHttpProxy() = default;
};

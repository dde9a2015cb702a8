#include "text/unicode_manager_link.h"

CUnicodeManagerLink& CUnicodeManagerLink::Instance() {
    static CUnicodeManagerLink link{nullptr, nullptr};
    return link;
}

// The VM owns these components' lifetime past the stop: they are forgotten, not released.
void ForgetUnicodeComponents() {
    CUnicodeManagerLink& link = CUnicodeManagerLink::Instance();
    link.pUnicodeManager = nullptr;
    link.pUnicodeRenderer = nullptr;
}

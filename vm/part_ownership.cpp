/*
 * Turns the external references on a part into one reference on its owner, and moves it when the
 * owner changes.
 */
#include "vm/part_ownership.h"

void CPartOwnership::SetOwner(IVMPartOwner* owner) {
    if (owner == m_pOwner) return;
    IVMPartOwner* const previous = m_pOwner;
    m_pOwner = owner;
    if (m_nExternal.load() <= 0) return;
    // The new owner is held before the old one's Release, which may destroy it.
    if (owner != nullptr) pOwnerObject(owner)->AddRef();
    if (previous != nullptr) pOwnerObject(previous)->Release();
}

void CPartOwnership::OnAddRef() {
    if (m_pOwner == nullptr) return;
    if (m_nExternal.fetch_add(1) == 0) pOwnerObject(m_pOwner)->AddRef();
}

void CPartOwnership::OnRelease() {
    if (m_pOwner == nullptr) return;
    int32_t count = m_nExternal.load();
    // A failed exchange reloads `count`; a successful one leaves the old value there.
    while (count > 0 && !m_nExternal.compare_exchange_weak(count, count - 1)) {
    }
    if (count == 1) pOwnerObject(m_pOwner)->Release();
}

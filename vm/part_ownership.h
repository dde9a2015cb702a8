// The owner-aware counting of Coin and Trait, parts of a border description of the VM's:
// while the VM holds references on a part beyond the one it had, the part holds one
// reference on its owner (the owner's IVMObject), so the owner outlives its parts.
#pragma once

#include <atomic>
#include <cstdint>

#include "vm/protocol/vm_object.h"
#include "vm/protocol/vm_part_owner.h"

class CPartOwnership {
public:
    IVMPartOwner* pGetOwner() const { return m_pOwner; }
    int32_t nGetExternalCount() const { return m_nExternal.load(); }

    // A new owner takes over the reference that outstanding external references hold on the
    // old one.
    void SetOwner(IVMPartOwner* owner);
    // An AddRef of the part: the first external reference adds one to the owner.
    void OnAddRef();
    // A Release of the part, before the part's own count falls: the last external reference
    // releases the owner. The count never falls below 0 (the part's first reference is not
    // an external one).
    void OnRelease();
    // The owner's primary slot 1, when there is an owner.
    void NotifyOwner() const {
        if (m_pOwner != nullptr) m_pOwner->OnPartChanged();
    }

private:
    static IVMObject* pOwnerObject(IVMPartOwner* owner) {
        return pLanguageObjectInterfaces(owner).pObject;
    }

    IVMPartOwner* m_pOwner = nullptr;
    std::atomic<int32_t> m_nExternal{0};
};

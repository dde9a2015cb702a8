/*
 * Implements a pooled pair of width and height that the VM reaches through free functions taking
 * an IVMObject. CopyCoin and ResetCoin first turn that object into a CZEPCoin with pCoinOf, which
 * checks it against gpCoinTypeId. The setters notify the owner held in m_ownership, while
 * CopyValue and Reset change the fields silently.
 */
#include "vm/coin_type.h"

IVMTypeObject* gpCoinTypeId = nullptr;

CZEPCoin* CZEPCoin::pCreate() {
    return pNewPooledObject<CZEPCoin>(EPooledType::kCoin);
}

void CZEPCoin::CopyValue(CZEPCoin& source) {
    if (&source == this) return;
    m_dWidth = source.m_dWidth;
    m_dHeight = source.m_dHeight;
}

// Bit 0 of the flags also returns the block to the pool; without it only the destructor runs and
// the memory stays allocated.
int32_t CZEPCoin::DeletingDestructor(uint32_t flags) {
    this->~CZEPCoin();
    if ((flags & 1) != 0) FreePooledBlock(EPooledType::kCoin, this);
    return 0;
}

int32_t CZEPCoin::AddRef() {
    const int32_t count = nAddRefObject();
    m_ownership.OnAddRef();
    return count;
}

// m_ownership is a member, so it is told before the count drops: the last release may destroy the
// object.
int32_t CZEPCoin::Release() {
    m_ownership.OnRelease();
    return nReleaseObject();
}

void CZEPCoin::Reset() {
    m_dWidth = 0.0;
    m_dHeight = 0.0;
}

double CZEPCoin::dGetWidth(STPropertyContext*, CXError*) {
    return m_dWidth;
}

void CZEPCoin::SetWidth(STPropertyContext*, CXError*, double width) {
    m_dWidth = width;
    m_ownership.NotifyOwner();
}

double CZEPCoin::dGetHeight(STPropertyContext*, CXError*) {
    return m_dHeight;
}

void CZEPCoin::SetHeight(STPropertyContext*, CXError*, double height) {
    m_dHeight = height;
    m_ownership.NotifyOwner();
}

CZEPCoin* pCoinOf(IVMObject* object) {
    if (object == nullptr) return nullptr;
    // Once the type is registered, an object of another type is refused.
    if (gpCoinTypeId != nullptr && object->pCastTo(gpCoinTypeId) == nullptr) return nullptr;
    // Before registration nothing has checked the type, so callers must then pass only Coin
    // objects.
    return static_cast<CZEPCoin*>(static_cast<CZEPObject*>(object->pGetObject()));
}

IVMObject* CreateCoin(void*, STPropertyContext*, void*, void*) {
    CZEPCoin* corner = CZEPCoin::pCreate();
    return corner != nullptr ? corner->pGetVMObject() : nullptr;
}

// The destination is returned even when either object is refused and nothing was copied.
IVMObject* CopyCoin(IVMObject* destination, IVMObject* source) {
    CZEPCoin* to = pCoinOf(destination);
    CZEPCoin* from = pCoinOf(source);
    if (to != nullptr && from != nullptr) to->CopyValue(*from);
    return destination;
}

void SetCoinTypeId(IVMTypeObject* typeId) {
    gpCoinTypeId = typeId;
}

void ResetCoin(IVMObject* object, intptr_t, intptr_t) {
    if (CZEPCoin* corner = pCoinOf(object)) corner->pGetOwn()->Reset();
}

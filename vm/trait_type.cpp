/*
 * Builds, copies and resets a line value whose memory comes from a block pool. The style and
 * thickness setters store their field and then call Notify, and a colour change reaches the same
 * Notify through m_sink and OnColourChange. The functions at the end receive IVMObject pointers
 * and reach the line through pTraitOf, doing nothing when it answers null.
 */
#include "vm/trait_type.h"

IVMTypeObject* gpTraitTypeId = nullptr;

// m_colourLink is declared after m_sink, so the sink whose address it takes is built before it and
// destroyed after it.
CZEPTrait::CZEPTrait() : m_sink(this), m_colourLink(&m_sink) {}

CZEPTrait::~CZEPTrait() {
    if (m_pListener != nullptr) m_pListener->Release();
}

CZEPTrait* CZEPTrait::pCreate() {
    CZEPTrait* trait = pNewPooledObject<CZEPTrait>(EPooledType::kTrait);
    // A line left without its colour is destroyed here; flag 1 also gives its block back to the
    // pool.
    if (trait != nullptr && !trait->bIsComplete()) {
        trait->DeletingDestructor(1);
        return nullptr;
    }
    return trait;
}

void CZEPTrait::CopyValue(CZEPTrait& source) {
    if (&source == this) return;
    m_nStyle = source.m_nStyle;
    m_dThickness = source.m_dThickness;
    // Copied last, so the notification it raises already finds the new style and thickness.
    m_colourLink.pGetColour()->CopyValue(*source.m_colourLink.pGetColour());
}

int32_t CZEPTrait::DeletingDestructor(uint32_t flags) {
    this->~CZEPTrait();
    if ((flags & 1) != 0) FreePooledBlock(EPooledType::kTrait, this);
    return 0;
}

CZEPCouleur* CZEPTrait::pGetCouleurAddRef() {
    CZEPCouleur* colour = m_colourLink.pGetColour();
    colour->AddRef();
    return colour;
}

int32_t CZEPTrait::AddRef() {
    const int32_t count = nAddRefObject();
    m_ownership.OnAddRef();
    return count;
}

int32_t CZEPTrait::Release() {
    // Runs first because nReleaseObject may destroy the line, m_ownership included.
    m_ownership.OnRelease();
    return nReleaseObject();
}

void CZEPTrait::Reset() {
    m_nStyle = 1;
    m_dThickness = 0.0;
    m_colourLink.ResetColour();
}

void CZEPTrait::SetStyle(STPropertyContext*, CXError*, int32_t style) {
    m_nStyle = style;
    Notify();
}

void CZEPTrait::SetThickness(STPropertyContext*, CXError*, double thickness) {
    m_dThickness = thickness;
    Notify();
}

IZEPCouleur* CZEPTrait::pGetCouleurInterface() {
    return m_colourLink.pGetColour()->pGetOwn();
}

void CZEPTrait::SetLinkedListener(IZEPTraitListener* listener) {
    // For the same listener, the Release below could drop its last reference before AddRef takes
    // it again.
    if (listener == m_pListener) return;
    if (m_pListener != nullptr) m_pListener->Release();
    m_pListener = listener;
    if (m_pListener != nullptr) m_pListener->AddRef();
}

void CZEPTrait::Notify() {
    m_ownership.NotifyOwner();
    if (m_pListener != nullptr) m_pListener->OnTraitChanged(pGetOwn());
}

CZEPTrait* pTraitOf(IVMObject* object) {
    if (object == nullptr) return nullptr;
    // Once the type is registered, an object of another type is refused.
    if (gpTraitTypeId != nullptr && object->pCastTo(gpTraitTypeId) == nullptr) return nullptr;
    return static_cast<CZEPTrait*>(static_cast<CZEPColourHolder*>(object->pGetObject()));
}

IVMObject* CreateTrait(void*, STPropertyContext*, void*, void*) {
    CZEPTrait* trait = CZEPTrait::pCreate();
    return trait != nullptr ? trait->pGetVMObject() : nullptr;
}

IVMObject* CopyTrait(IVMObject* destination, IVMObject* source) {
    CZEPTrait* to = pTraitOf(destination);
    CZEPTrait* from = pTraitOf(source);
    if (to != nullptr && from != nullptr) to->CopyValue(*from);
    return destination;
}

void SetTraitTypeId(IVMTypeObject* typeId) {
    gpTraitTypeId = typeId;
}

void ResetTrait(IVMObject* object, intptr_t, intptr_t) {
    if (CZEPTrait* trait = pTraitOf(object)) trait->pGetOwn()->Reset();
}

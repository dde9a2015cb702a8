/*
 * Implements a background that gathers changes from its style, its hatch and its linked colour
 * into one owner notification. Colour changes arrive through the sink and OnColourChange, while
 * the setters call NotifyOwner directly. The gradient is embedded and counts its references on
 * this object.
 */
#include "vm/fond_type.h"

IVMTypeObject* gpFondTypeId = nullptr;

// The sink is declared before the colour link, so it is already constructed when the link receives
// its address.
CZEPFond::CZEPFond() : m_sink(this), m_colourLink(&m_sink) {
    m_degrade.SetContainer(pGetVMObject());
}

CZEPFond* CZEPFond::pCreate() {
    CZEPFond* fond = pNewPooledObject<CZEPFond>(EPooledType::kFond);
    // Construction can end without a colour; such an object is destroyed and its block returned to
    // the pool, so callers never get one from here.
    if (fond != nullptr && !fond->bIsComplete()) {
        fond->DeletingDestructor(1);
        return nullptr;
    }
    return fond;
}

void CZEPFond::CopyValue(CZEPFond& source) {
    if (&source == this) return;
    IZEPFondOwner* const link = m_pOwnerLink;
    // With the link cleared, the colour copy below cannot reach the owner through the sink while
    // the fields are half updated. The link is restored before the single notification.
    m_pOwnerLink = nullptr;
    m_nStyle = source.m_nStyle;
    m_colourLink.pGetColour()->CopyValue(*source.m_colourLink.pGetColour());
    m_nHatch = source.m_nHatch;
    m_degrade.CopyValue(source.m_degrade);
    m_pOwnerLink = link;
    NotifyOwner();
}

void CZEPFond::ResetValue() {
    m_nStyle = 0;
    m_colourLink.ResetColour();
    m_nHatch = 6;
    m_degrade.ResetValue();
}

int32_t CZEPFond::DeletingDestructor(uint32_t flags) {
    this->~CZEPFond();
    if ((flags & 1) != 0) FreePooledBlock(EPooledType::kFond, this);
    return 0;
}

CZEPCouleur* CZEPFond::pGetCouleurAddRef() {
    CZEPCouleur* colour = m_colourLink.pGetColour();
    colour->AddRef();
    return colour;
}

IZEPCouleur* CZEPFond::pGetCouleurInterface() {
    return m_colourLink.pGetColour()->pGetOwn();
}

void CZEPFond::SetStyle(STPropertyContext*, CXError*, int32_t style) {
    m_nStyle = style;
    NotifyOwner();
}

void CZEPFond::SetHatch(STPropertyContext*, CXError*, int32_t hatch) {
    m_nHatch = hatch;
    NotifyOwner();
}

IZEPDegrade* CZEPFond::pGetDegradeInterface() {
    // The reference also counts on this background, so it outlives a gradient held by the caller.
    m_degrade.AddRef();
    return m_degrade.pGetOwn();
}

CZEPDegrade* CZEPFond::pGetDegrade(STPropertyContext*, CXError*) {
    m_degrade.AddRef();
    return &m_degrade;
}

void CZEPFond::NotifyOwner() {
    if (m_pOwnerLink != nullptr) m_pOwnerLink->OnFondChanged(pGetOwn());
}

CZEPFond* pFondOf(IVMObject* object) {
    if (object == nullptr) return nullptr;
    // Once the type is registered, an object of another type is refused.
    if (gpFondTypeId != nullptr && object->pCastTo(gpFondTypeId) == nullptr) return nullptr;
    // The cast passes through CZEPColourHolder, the base this class names, where pCouleurOf and
    // pDegradeOf use CZEPObject.
    return static_cast<CZEPFond*>(static_cast<CZEPColourHolder*>(object->pGetObject()));
}

IVMObject* CreateFond(void*, STPropertyContext*, void*, void*) {
    CZEPFond* fond = CZEPFond::pCreate();
    return fond != nullptr ? fond->pGetVMObject() : nullptr;
}

IVMObject* CopyFond(IVMObject* destination, IVMObject* source) {
    CZEPFond* to = pFondOf(destination);
    CZEPFond* from = pFondOf(source);
    if (to != nullptr && from != nullptr) to->CopyValue(*from);
    return destination;
}

void SetFondTypeId(IVMTypeObject* typeId) {
    gpFondTypeId = typeId;
}

void ResetFond(IVMObject* object, intptr_t, intptr_t) {
    if (CZEPFond* fond = pFondOf(object)) fond->ResetValue();
}

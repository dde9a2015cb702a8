/*
 * Implements a gradient whose four colours are members, not separate pool objects. The constructor
 * ties each colour to the gradient's own handle, so a reference on a colour also counts on the
 * gradient. When the gradient is itself embedded, its AddRef and Release pass the count on to the
 * outer container in the same way.
 */
#include "vm/degrade_type.h"

IVMTypeObject* gpDegradeTypeId = nullptr;

namespace {

// A colour counts when it is not opaque black or its position is not 0.
bool bColourCounts(const CZEPCouleur& colour, int32_t position) {
    return !colour.bIsOpaqueBlack() || position != 0;
}

}  // namespace

CZEPDegrade::CZEPDegrade() {
    // Done at construction, before a colour can be handed out, so that no reference escapes the
    // container's count.
    for (int index = 1; index <= 4; ++index)
        rColour(index).SetContainer(pGetVMObject());
}

CZEPDegrade* CZEPDegrade::pCreate() {
    return pNewPooledObject<CZEPDegrade>(EPooledType::kDegrade);
}

CZEPCouleur& CZEPDegrade::rColour(int index) {
    switch (index) {
        case 1:
            return m_colour1;
        case 2:
            return m_colour2;
        case 3:
            return m_colour3;
        // An index outside 1 to 3 lands here and gives the fourth colour.
        default:
            return m_colour4;
    }
}

void CZEPDegrade::CopyValue(CZEPDegrade& source) {
    if (&source == this) return;
    for (int index = 1; index <= 4; ++index)
        rColour(index).CopyValue(source.rColour(index));
    m_nAngle = source.m_nAngle;
    m_nPosition3 = source.m_nPosition3;
    m_nPosition4 = source.m_nPosition4;
}

void CZEPDegrade::ResetValue() {
    for (int index = 1; index <= 4; ++index)
        rColour(index).ResetValue();
    m_nAngle = 0;
    m_nPosition3 = 0;
    m_nPosition4 = 0;
}

int32_t CZEPDegrade::DeletingDestructor(uint32_t flags) {
    // This also destroys the four embedded colours in place.
    this->~CZEPDegrade();
    if ((flags & 1) != 0) FreePooledBlock(EPooledType::kDegrade, this);
    return 0;
}

int32_t CZEPDegrade::AddRef() {
    if (m_pContainer != nullptr) m_pContainer->AddRef();
    return nAddRefObject();
}

// As an embedded colour: the container destroys an embedded gradient in place.
int32_t CZEPDegrade::Release() {
    if (m_pContainer == nullptr) return nReleaseObject();
    IVMObject* const container = m_pContainer;
    const int32_t before = m_nRefCount.fetch_sub(1);
    container->Release();
    return before;
}

int32_t CZEPDegrade::nGetColourCount() {
    // Tested from the last colour down, so a fourth colour that counts gives 4 even if the third
    // is unset. With all colours opaque black, position 4 at 50 still gives 4, and both positions
    // at 0 give 2.
    if (bColourCounts(m_colour4, m_nPosition4)) return 4;
    if (bColourCounts(m_colour3, m_nPosition3)) return 3;
    return 2;
}

CZEPDegrade* pDegradeOf(IVMObject* object) {
    if (object == nullptr) return nullptr;
    // Once the type is registered, an object of another type is refused.
    if (gpDegradeTypeId != nullptr && object->pCastTo(gpDegradeTypeId) == nullptr) return nullptr;
    return static_cast<CZEPDegrade*>(static_cast<CZEPObject*>(object->pGetObject()));
}

IVMObject* CreateDegrade(void*, STPropertyContext*, void*, void*) {
    CZEPDegrade* gradient = CZEPDegrade::pCreate();
    return gradient != nullptr ? gradient->pGetVMObject() : nullptr;
}

IVMObject* CopyDegrade(IVMObject* destination, IVMObject* source) {
    CZEPDegrade* to = pDegradeOf(destination);
    CZEPDegrade* from = pDegradeOf(source);
    if (to != nullptr && from != nullptr) to->CopyValue(*from);
    return destination;
}

void SetDegradeTypeId(IVMTypeObject* typeId) {
    gpDegradeTypeId = typeId;
}

void ResetDegrade(IVMObject* object, intptr_t, intptr_t) {
    if (CZEPDegrade* gradient = pDegradeOf(object)) gradient->ResetValue();
}

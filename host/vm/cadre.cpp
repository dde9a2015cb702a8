/*
 * Keeps a counted border object and the side and corner parts in its record. Setting a part
 * detaches and releases the old one, references the new one, makes this border its owner and
 * recounts. The object starts with one reference, and the last Release destroys it, which gives up
 * the remaining parts. The other methods answer the VM's questions about type and identity.
 */
#include "host/vm/cadre.h"

#include <stdexcept>

namespace qxhost {

namespace {

// The type's own interface of a part (IVMObject slot 23), with a reference added.
template <class Own>
Own* pTakePart(IVMObject* part) {
    if (part == nullptr) return nullptr;
    // The cast is unchecked: the part must really be of the kind asked for. A part without a type
    // interface leaves the place empty.
    auto* own = static_cast<Own*>(part->pGetTypeInterface());
    if (own != nullptr) own->AddRef();
    return own;
}

template <class Own>
void GiveUp(Own*& part) {
    if (part == nullptr) return;
    Own* const old = part;
    // The place is emptied before the part is called. The owner is then cleared ahead of the
    // release, because a part that others still hold would otherwise keep pointing to this border.
    part = nullptr;
    old->SetOwner(nullptr);
    old->Release();
}

}  // namespace

Cadre* Cadre::Create(IVMTypeObject* typeId) {
    // A reference-counted object of the VM's: destroyed by its own slot 0.
    return new Cadre(typeId);
}

Cadre::~Cadre() {
    for (IZEPTrait*& side : record_.apSides)
        GiveUp(side);
    for (IZEPCoin*& corner : record_.apCorners)
        GiveUp(corner);
    // Set after the parts are given up, so a watcher that sees true knows they were detached.
    if (destroyed_ != nullptr) *destroyed_ = true;
}

int Cadre::Checked(int index) {
    if (index < 0 || index > 3) throw std::out_of_range("Cadre part index");
    return index;
}

void Cadre::CountParts() {
    int32_t count = 0;
    for (IZEPTrait* side : record_.apSides)
        count += side != nullptr ? 1 : 0;
    for (IZEPCoin* corner : record_.apCorners)
        count += corner != nullptr ? 1 : 0;
    // Counting afresh keeps the number right through replacing and clearing: two sides and one
    // corner give 3.
    record_.nMode = STCadre::kModeParts;
    record_.nCount = count;
}

void Cadre::SetSide(int index, IVMObject* trait) {
    // A bad index throws here, before anything changes. A null trait simply clears the place.
    IZEPTrait*& side = record_.apSides[Checked(index)];
    GiveUp(side);
    side = pTakePart<IZEPTrait>(trait);
    if (side != nullptr) side->SetOwner(this);
    CountParts();
}

void Cadre::SetCorner(int index, IVMObject* corner) {
    IZEPCoin*& place = record_.apCorners[Checked(index)];
    GiveUp(place);
    place = pTakePart<IZEPCoin>(corner);
    if (place != nullptr) place->SetOwner(this);
    CountParts();
}

int32_t Cadre::DeletingDestructor(uint32_t flags) {
    // Bit 0 asks for the memory to be freed too; without it only the destructor runs and the
    // storage stays with the caller.
    if ((flags & 1) != 0) {
        delete this;
    } else {
        this->~Cadre();
    }
    return 0;
}

int32_t Cadre::Release() {
    // fetch_sub answers the count before the decrement, so 1 marks the last reference. With two
    // references the call returns 2 and one remains; 0 means the object is gone.
    const int32_t before = references_.fetch_sub(1);
    if (before == 1) return DeletingDestructor(1);
    return before;
}

void* Cadre::pGetMain() {
    // The caller gets a reference to release, unlike with pGetObject alone.
    AddRef();
    return pGetObject();
}

int32_t Cadre::bQueryType(void** out, IVMTypeObject* type, intptr_t, intptr_t) {
    if (out != nullptr) *out = nullptr;
    if (typeId_ == nullptr || type == nullptr) return 0;
    // Accepts the border's own type or one it derives from. The pointer handed out carries no
    // added reference.
    if (type != typeId_ && typeId_->bDerivesFrom(type) == 0) return 0;
    if (out != nullptr) *out = pGetObject();
    return 1;
}

void* Cadre::pCastTo(IVMTypeObject* type) {
    // Only the exact type matches here; base types do not.
    return type != nullptr && type == typeId_ ? pGetObject() : nullptr;
}

int32_t Cadre::nDescribe(intptr_t, intptr_t, intptr_t* out) {
    if (out != nullptr) *out = 0;
    return 0;
}

IVMObject* Cadre::pGetVMObjectAddRef() {
    AddRef();
    return this;
}

int32_t Cadre::bIsSameObject(IVMObjectEx* other) {
    if (other == nullptr) return 0;
    IVMObject* object = other->pGetVMObjectAddRef();
    // The reference was needed just to learn the address, which is compared but not followed
    // afterwards.
    if (object != nullptr) object->Release();
    return object == this ? 1 : 0;
}

}  // namespace qxhost

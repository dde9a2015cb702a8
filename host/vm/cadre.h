// The VM's "Cadre" border description as far as its parts and the module see it: a language
// object of the VM's own (primary interface, IVMObjectEx, IVMObject, in that order) followed by
// its STCadre record, which holds up to four sides (Trait) and four corners (Coin). It is their
// owner and counts what they tell it.
#pragma once

#include <atomic>
#include <cstdint>

#include "vm/protocol/cadre_record.h"
#include "vm/protocol/vm_object.h"
#include "vm/protocol/vm_part_owner.h"
#include "vm/protocol/zep_coin.h"
#include "vm/protocol/zep_trait.h"

namespace qxhost {

class Cadre final : public IVMPartOwner, public IVMObjectEx, public IVMObject {
public:
    // A new border description with one reference for the caller.
    static Cadre* Create(IVMTypeObject* typeId = nullptr);

    // Takes a reference to the part (an IVMObject of a Trait or a Coin) and becomes its owner;
    // a part already in that place is given up first. The record then counts its parts (mode
    // 1, count the parts present).
    void SetSide(int index, IVMObject* trait);
    void SetCorner(int index, IVMObject* corner);
    IZEPTrait* Side(int index) const { return record_.apSides[Checked(index)]; }
    IZEPCoin* Corner(int index) const { return record_.apCorners[Checked(index)]; }

    // The frame's own fields, as the module reads them right after the object header (the
    // part pointers are set through SetSide and SetCorner).
    STCadre& Record() { return record_; }

    int32_t References() const { return references_.load(); }
    int32_t Notifications() const { return notifications_.load(); }
    // Set by the destructor, so that a test can see the border go.
    void WatchDestruction(bool* destroyed) { destroyed_ = destroyed; }

    // ---- IVMPartOwner ----
    int32_t DeletingDestructor(uint32_t flags) override;
    void OnPartChanged() override { ++notifications_; }

    // ---- IVMObject and IVMObjectEx ----
    int32_t AddRef() override { return references_.fetch_add(1) + 1; }
    int32_t Release() override;
    void* pGetMain() override;
    int32_t bTrue() override { return 1; }
    void Reserved4() override {}
    void Reserved5() override {}
    int32_t nGetKind() override { return 14; }
    void* pGetObject() override { return static_cast<IVMPartOwner*>(this); }
    IVMTypeObject* nGetTypeId() override { return typeId_; }
    IVMObjectHandle* pGetVMHandle() override { return nullptr; }
    void SetVMHandle(IVMObjectHandle*) override {}
    IVMObject* pSelf() override { return this; }
    int32_t bQueryType(void** out, IVMTypeObject* type, intptr_t a, intptr_t b) override;
    void* pCastTo(IVMTypeObject* type) override;
    int32_t bIsSelf(IVMObject* other) override { return other == this ? 1 : 0; }
    int32_t nDescribe(intptr_t, intptr_t, intptr_t* out) override;
    void* pGetTypeInterface() override { return nullptr; }
    void CopyFrom(intptr_t, intptr_t, IVMObject*) override {}
    intptr_t nHandleCall3(intptr_t, intptr_t, intptr_t) override { return 0; }
    intptr_t nHandleCall2() override { return 0; }
    int32_t ReleaseAgain() override { return Release(); }
    int32_t nGetKindEx() override { return 5; }
    IVMObject* pGetVMObjectAddRef() override;
    int32_t nConstant41() override { return 41; }
    int32_t bIsSameObject(IVMObjectEx* other) override;

private:
    explicit Cadre(IVMTypeObject* typeId) : typeId_(typeId) {}
    // Gives up every part: no longer its owner, reference released.
    ~Cadre();
    // std::out_of_range for an index outside 0 to 3.
    static int Checked(int index);
    void CountParts();

    STCadre record_;  // first: the module finds it right after the three interfaces
    IVMTypeObject* typeId_;
    std::atomic<int32_t> references_{1};
    std::atomic<int32_t> notifications_{0};
    bool* destroyed_ = nullptr;
};

}  // namespace qxhost

// CZEPCoin: the language's Coin value, a corner (width and height) that may belong to a
// border description of the VM's, which it tells of every change.
#pragma once

#include <cstdint>

#include "vm/part_ownership.h"
#include "vm/protocol/zep_coin.h"
#include "vm/zep_object.h"

extern IVMTypeObject* gpCoinTypeId;

class CZEPCoin final : public TZEPObject<CZEPCoin, IZEPCoin> {
public:
    // Width and height 0.0, no owner, count 1.
    CZEPCoin() = default;

    static CZEPCoin* pCreate();
    static IVMTypeObject* pTypeId() { return gpCoinTypeId; }

    const CPartOwnership& rGetOwnership() const { return m_ownership; }
    // Copies width and height; nobody is told.
    void CopyValue(CZEPCoin& source);

    // ---- Primary interface ----
    int32_t DeletingDestructor(uint32_t flags) override;
    int32_t nGetObjectSize() override { return static_cast<int32_t>(sizeof(CZEPCoin)); }

    // ---- Owner-aware counting ----
    int32_t AddRef() override;
    int32_t Release() override;

    // ---- IZEPCoin ----
    void Reset() override;
    int32_t nGetVersion() override { return 2; }
    double dGetWidth(STPropertyContext* context, CXError* error) override;
    void SetWidth(STPropertyContext* context, CXError* error, double width) override;
    double dGetHeight(STPropertyContext* context, CXError* error) override;
    void SetHeight(STPropertyContext* context, CXError* error, double height) override;
    void SetOwner(IVMPartOwner* owner) override { m_ownership.SetOwner(owner); }

private:
    CPartOwnership m_ownership;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
};

// ---- The functions of the Coin type descriptor ----
IVMObject* CreateCoin(void* reserved, STPropertyContext* context, void* a, void* b);
IVMObject* CopyCoin(IVMObject* destination, IVMObject* source);
void SetCoinTypeId(IVMTypeObject* typeId);
// Own interface slot 7: width and height 0.0.
void ResetCoin(IVMObject* object, intptr_t a, intptr_t b);

// The object behind an IVMObject; null for null or, once the type is registered, for an
// object of another type.
CZEPCoin* pCoinOf(IVMObject* object);

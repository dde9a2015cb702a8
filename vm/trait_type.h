// CZEPTrait: the language's Trait value, a line: a style, a thickness and a colour (through a
// colour link). It may belong to a border description of the VM's (owner-aware counting, as a
// Coin) and have a linked listener; every change, its colour's included, is told to the owner
// first and to the listener second.
#pragma once

#include <cstdint>

#include "vm/colour_holder.h"
#include "vm/colour_link.h"
#include "vm/part_ownership.h"
#include "vm/protocol/zep_trait.h"
#include "vm/zep_object.h"

extern IVMTypeObject* gpTraitTypeId;

class CZEPTrait final : public TZEPObject<CZEPTrait, IZEPTrait, CZEPColourHolder> {
public:
    // Style 1, thickness 0.0, an opaque black colour, no owner, no listener.
    CZEPTrait();
    // Releases the listener; the colour link releases the colour.
    ~CZEPTrait();

    // A new line from the pool, or null when there is no memory.
    static CZEPTrait* pCreate();
    static IVMTypeObject* pTypeId() { return gpTraitTypeId; }

    const CPartOwnership& rGetOwnership() const { return m_ownership; }
    // Copies style, thickness and colour (the colour's copy notifies).
    void CopyValue(CZEPTrait& source);
    // The colour link's sink.
    void OnColourChange() { Notify(); }

    // ---- Primary interface ----
    int32_t DeletingDestructor(uint32_t flags) override;
    int32_t nGetObjectSize() override { return static_cast<int32_t>(sizeof(CZEPTrait)); }
    CZEPCouleur* pGetCouleurAddRef() override;

    // ---- Owner-aware counting ----
    int32_t AddRef() override;
    int32_t Release() override;

    // ---- IZEPTrait ----
    void Reset() override;
    int32_t nGetVersion() override { return 3; }
    int32_t nGetStyle(STPropertyContext*, CXError*) override { return m_nStyle; }
    void SetStyle(STPropertyContext* context, CXError* error, int32_t style) override;
    double dGetThickness(STPropertyContext*, CXError*) override { return m_dThickness; }
    void SetThickness(STPropertyContext* context, CXError* error, double thickness) override;
    IZEPCouleur* pGetCouleurInterface() override;
    void SetOwner(IVMPartOwner* owner) override { m_ownership.SetOwner(owner); }
    void SetLinkedListener(IZEPTraitListener* listener) override;
    CZEPCouleur* pGetCouleur() override { return m_colourLink.pGetColour(); }

    bool bIsComplete() const { return m_colourLink.bHasColour(); }

private:
    void Notify();

    CPartOwnership m_ownership;
    TColourSink<CZEPTrait> m_sink;
    IZEPTraitListener* m_pListener = nullptr;  // one reference held
    int32_t m_nStyle = 1;
    double m_dThickness = 0.0;
    CZEPColourLink m_colourLink;
};

// ---- The functions of the Trait type descriptor ----
IVMObject* CreateTrait(void* reserved, STPropertyContext* context, void* a, void* b);
IVMObject* CopyTrait(IVMObject* destination, IVMObject* source);
void SetTraitTypeId(IVMTypeObject* typeId);
// Own interface slot 7.
void ResetTrait(IVMObject* object, intptr_t a, intptr_t b);

// The object behind an IVMObject; null for null or, once the type is registered, for an
// object of another type.
CZEPTrait* pTraitOf(IVMObject* object);

// CZEPFond: the language's Fond value, a background: a style, a hatch, a colour (through a
// colour link) and an embedded gradient. Changes of the style, the hatch or the colour are
// told to the owner link; changes inside the gradient are not.
#pragma once

#include <cstdint>

#include "vm/colour_holder.h"
#include "vm/colour_link.h"
#include "vm/degrade_type.h"
#include "vm/protocol/zep_fond.h"
#include "vm/zep_object.h"

extern IVMTypeObject* gpFondTypeId;

class CZEPFond final : public TZEPObject<CZEPFond, IZEPFond, CZEPColourHolder> {
public:
    // Style 0, hatch 6, an opaque black colour, a new gradient, no owner link.
    CZEPFond();

    // A new background from the pool, or null when there is no memory.
    static CZEPFond* pCreate();
    static IVMTypeObject* pTypeId() { return gpFondTypeId; }

    CZEPDegrade& rGetDegrade() { return m_degrade; }
    // Copies style, colour, hatch and gradient with the owner link held back, then notifies
    // the owner once.
    void CopyValue(CZEPFond& source);
    // Style 0, colour opaque black and linked again, hatch 6, gradient reset.
    void ResetValue();
    // The colour link's sink.
    void OnColourChange() { NotifyOwner(); }

    // ---- Primary interface ----
    int32_t DeletingDestructor(uint32_t flags) override;
    int32_t nGetObjectSize() override { return static_cast<int32_t>(sizeof(CZEPFond)); }
    CZEPCouleur* pGetCouleurAddRef() override;

    // ---- IZEPFond ----
    int32_t nGetVersion() override { return 2; }
    IZEPCouleur* pGetCouleurInterface() override;
    int32_t nGetStyle(STPropertyContext*, CXError*) override { return m_nStyle; }
    void SetStyle(STPropertyContext* context, CXError* error, int32_t style) override;
    int32_t nGetHatch(STPropertyContext*, CXError*) override { return m_nHatch; }
    void SetHatch(STPropertyContext* context, CXError* error, int32_t hatch) override;
    IZEPDegrade* pGetDegradeInterface() override;
    void SetOwnerLink(IZEPFondOwner* link) override { m_pOwnerLink = link; }
    CZEPCouleur* pGetCouleur() override { return m_colourLink.pGetColour(); }
    CZEPDegrade* pGetDegrade(STPropertyContext* context, CXError* error) override;

    bool bIsComplete() const { return m_colourLink.bHasColour(); }

private:
    void NotifyOwner();

    TColourSink<CZEPFond> m_sink;
    CZEPColourLink m_colourLink;
    int32_t m_nStyle = 0;
    int32_t m_nHatch = 6;
    CZEPDegrade m_degrade;
    IZEPFondOwner* m_pOwnerLink = nullptr;  // no reference held
};

// ---- The functions of the Fond type descriptor ----
IVMObject* CreateFond(void* reserved, STPropertyContext* context, void* a, void* b);
IVMObject* CopyFond(IVMObject* destination, IVMObject* source);
void SetFondTypeId(IVMTypeObject* typeId);
void ResetFond(IVMObject* object, intptr_t a, intptr_t b);

// The object behind an IVMObject; null for null or, once the type is registered, for an
// object of another type.
CZEPFond* pFondOf(IVMObject* object);

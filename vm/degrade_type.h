// CZEPDegrade: the language's Dégradé value, a gradient of two to four colours with an angle
// and the positions of the third and fourth colour. Its four colours are embedded: the VM may
// hold references on them, and those keep the gradient alive. A gradient may itself be
// embedded in a Fond, likewise.
#pragma once

#include <cstdint>

#include "vm/couleur_type.h"
#include "vm/protocol/zep_degrade.h"
#include "vm/zep_object.h"

extern IVMTypeObject* gpDegradeTypeId;

class CZEPDegrade final : public TZEPObject<CZEPDegrade, IZEPDegrade> {
public:
    // Four opaque black colours, angle 0, positions 0.
    CZEPDegrade();

    static CZEPDegrade* pCreate();
    static IVMTypeObject* pTypeId() { return gpDegradeTypeId; }

    // Makes the gradient part of `container` (as CZEPCouleur::SetContainer).
    void SetContainer(IVMObject* container) { m_pContainer = container; }
    // Colour 1 to 4.
    CZEPCouleur& rColour(int index);

    // Copies the four colours, the angle and both positions.
    void CopyValue(CZEPDegrade& source);
    // Back to a new gradient's value.
    void ResetValue();

    // ---- Primary interface ----
    int32_t DeletingDestructor(uint32_t flags) override;
    int32_t nGetObjectSize() override { return static_cast<int32_t>(sizeof(CZEPDegrade)); }

    // ---- Counting ----
    int32_t AddRef() override;
    int32_t Release() override;

    // ---- IZEPDegrade ----
    int32_t nGetVersion() override { return 1; }
    IZEPCouleur* pGetColour1() override { return pColourInterface(m_colour1); }
    IZEPCouleur* pGetColour2() override { return pColourInterface(m_colour2); }
    int32_t nGetAngle(STPropertyContext*, CXError*) override { return m_nAngle; }
    void SetAngle(STPropertyContext*, CXError*, int32_t angle) override { m_nAngle = angle; }
    IZEPCouleur* pGetColour3() override { return pColourInterface(m_colour3); }
    int32_t nGetPosition3(STPropertyContext*, CXError*) override { return m_nPosition3; }
    void SetPosition3(STPropertyContext*, CXError*, int32_t position) override {
        m_nPosition3 = position;
    }
    IZEPCouleur* pGetColour4() override { return pColourInterface(m_colour4); }
    int32_t nGetPosition4(STPropertyContext*, CXError*) override { return m_nPosition4; }
    void SetPosition4(STPropertyContext*, CXError*, int32_t position) override {
        m_nPosition4 = position;
    }
    int32_t nGetColourCount() override;
    CZEPCouleur* pGetColourObject1(STPropertyContext*, CXError*) override {
        return pColourObject(m_colour1);
    }
    CZEPCouleur* pGetColourObject2(STPropertyContext*, CXError*) override {
        return pColourObject(m_colour2);
    }
    CZEPCouleur* pGetColourObject3(STPropertyContext*, CXError*) override {
        return pColourObject(m_colour3);
    }
    CZEPCouleur* pGetColourObject4(STPropertyContext*, CXError*) override {
        return pColourObject(m_colour4);
    }

private:
    static IZEPCouleur* pColourInterface(CZEPCouleur& colour) {
        colour.AddRef();
        return colour.pGetOwn();
    }
    static CZEPCouleur* pColourObject(CZEPCouleur& colour) {
        colour.AddRef();
        return &colour;
    }

    CZEPCouleur m_colour1;
    CZEPCouleur m_colour2;
    int32_t m_nAngle = 0;
    CZEPCouleur m_colour3;
    int32_t m_nPosition3 = 0;
    CZEPCouleur m_colour4;
    int32_t m_nPosition4 = 0;
    IVMObject* m_pContainer = nullptr;  // set for a gradient embedded in another object
};

// ---- The functions of the Dégradé type descriptor ----
IVMObject* CreateDegrade(void* reserved, STPropertyContext* context, void* a, void* b);
IVMObject* CopyDegrade(IVMObject* destination, IVMObject* source);
void SetDegradeTypeId(IVMTypeObject* typeId);
// Four opaque black colours, angle 0, positions 0.
void ResetDegrade(IVMObject* object, intptr_t a, intptr_t b);

// The object behind an IVMObject; null for null or, once the type is registered, for an
// object of another type.
CZEPDegrade* pDegradeOf(IVMObject* object);

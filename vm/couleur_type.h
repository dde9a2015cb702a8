// CZEPCouleur: the language's Couleur value, a 24-bit colour 0x00BBGGRR with an opacity, read
// and written as red, green and blue bytes, as packed HSL bytes, as a whole colour and as an
// opacity. A colour that belongs to something else (an image pixel, a background, a line)
// tells every change to its owner link.
//
// A colour may also be embedded in another object (the colours of a Dégradé): it then lives
// and dies with that container, and every reference on it is also a reference on the
// container, so the container outlives whatever the VM holds of its colours.
#pragma once

#include <cstdint>

#include "vm/protocol/zep_couleur.h"
#include "vm/zep_object.h"

// The id the VM gave the Couleur type (null until it registers it).
extern IVMTypeObject* gpCouleurTypeId;

class CZEPCouleur final : public TZEPObject<CZEPCouleur, IZEPCouleur> {
public:
    // Black, opaque, owner contexts -1, no owner link, count 1, no VM handle.
    CZEPCouleur() = default;
    // The colour of an image pixel.
    CZEPCouleur(uint8_t red, uint8_t green, uint8_t blue, uint8_t opacity);
    // Releases the owner link.
    ~CZEPCouleur();

    // A new colour from the pool, or null when there is no memory.
    static CZEPCouleur* pCreate();
    static IVMTypeObject* pTypeId() { return gpCouleurTypeId; }

    // Makes the colour part of `container` (its IVMObject): references on the colour then
    // count on the container too. Set once, before any reference is handed out.
    void SetContainer(IVMObject* container) { m_pContainer = container; }
    // Owner contexts told with every change (an image stores the pixel's x and y here).
    void SetOwnerContexts(int32_t a, int32_t b) {
        m_nContextA = a;
        m_nContextB = b;
    }

    uint32_t nColourWord() const { return m_nColour; }
    uint8_t nOpacity() const { return m_nOpacity; }
    // Opaque black: what a new or reset colour holds.
    bool bIsOpaqueBlack() const { return m_nColour == 0 && m_nOpacity == 255; }

    // Copies colour and opacity from source and notifies the owner link.
    void CopyValue(CZEPCouleur& source);
    // Back to a new colour's value: the owner link released, black, opaque.
    void ResetValue();

    // ---- Primary interface ----
    int32_t DeletingDestructor(uint32_t flags) override;
    int32_t nGetObjectSize() override { return static_cast<int32_t>(sizeof(CZEPCouleur)); }

    // ---- Counting ----
    int32_t AddRef() override;
    int32_t Release() override;

    // ---- IVMObjectEx slot 64 ----
    IZEPCouleur* pGetColour() override;

    // ---- IZEPCouleur ----
    int32_t nGetVersion() override { return 2; }
    int32_t nGetRed(STPropertyContext* context, CXError* error) override;
    void SetRed(STPropertyContext* context, CXError* error, int32_t red) override;
    int32_t nGetGreen(STPropertyContext* context, CXError* error) override;
    void SetGreen(STPropertyContext* context, CXError* error, int32_t green) override;
    int32_t nGetBlue(STPropertyContext* context, CXError* error) override;
    void SetBlue(STPropertyContext* context, CXError* error, int32_t blue) override;
    int32_t nGetHue(STPropertyContext* context, CXError* error) override;
    void SetHue(STPropertyContext* context, CXError* error, int32_t hue) override;
    int32_t nGetSaturation(STPropertyContext* context, CXError* error) override;
    void SetSaturation(STPropertyContext* context, CXError* error, int32_t saturation) override;
    int32_t nGetLightness(STPropertyContext* context, CXError* error) override;
    void SetLightness(STPropertyContext* context, CXError* error, int32_t lightness) override;
    int32_t nGetAlpha(STPropertyContext* context, CXError* error) override;
    void SetAlpha(STPropertyContext* context, CXError* error, int32_t opacity) override;
    int32_t nGetColour(STPropertyContext* context, CXError* error) override;
    void SetColour(STPropertyContext* context, CXError* error, int32_t colour) override;
    void SetOwnerLink(IZEPColourOwner* link) override;
    void Set(STPropertyContext* context, CXError* error, uint32_t colour, int32_t opacity) override;
    void Get(STPropertyContext* context, CXError* error, uint32_t* colour,
             int32_t* opacity) override;

private:
    void StoreColour(uint32_t colour);
    void Notify();

    uint32_t m_nColour = 0;
    uint8_t m_nOpacity = 255;
    int32_t m_nContextA = -1;
    int32_t m_nContextB = -1;
    IZEPColourOwner* m_pOwnerLink = nullptr;
    IVMObject* m_pContainer = nullptr;  // set for a colour embedded in another object
};

// ---- The functions of the Couleur type descriptor ----
// A new colour from the pool; its IVMObject, or null when there is no memory.
IVMObject* CreateCouleur(void* reserved, STPropertyContext* context, void* a, void* b);
// Copies colour and opacity from source into destination; answers destination.
IVMObject* CopyCouleur(IVMObject* destination, IVMObject* source);
void SetCouleurTypeId(IVMTypeObject* typeId);
// The owner link dropped, black, opaque.
void ResetCouleur(IVMObject* object, intptr_t a, intptr_t b);

// The object behind an IVMObject; null for null or, once the type is registered, for an
// object of another type.
CZEPCouleur* pCouleurOf(IVMObject* object);

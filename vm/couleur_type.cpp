/*
 * Keeps a colour as one packed word with red in the low byte, plus a separate opacity byte, and
 * works out the components on request. The RGB and HSL setters rebuild the word and hand it to
 * StoreColour; like the other value setters and CopyValue, they end in Notify, which tells the
 * owner link. ResetValue drops that link first and tells nobody. Counting has two modes, chosen by
 * whether a container is set. The free functions at the end turn VM handles into objects through
 * pCouleurOf.
 */
#include "vm/couleur_type.h"

#include "draw/model/colour_resolution.h"
#include "draw/model/hsl.h"

IVMTypeObject* gpCouleurTypeId = nullptr;

namespace {

// Keeps the low byte, so an out-of-range component wraps instead of spilling into its neighbours:
// 256 gives 0 and -1 gives 255.
uint32_t nByte(int32_t value) {
    return static_cast<uint32_t>(value) & 0xFF;
}

}  // namespace

// Red 0x11, green 0x22 and blue 0x33 give the word 0x332211.
CZEPCouleur::CZEPCouleur(uint8_t red, uint8_t green, uint8_t blue, uint8_t opacity)
    : m_nColour(red | (green << 8) | (static_cast<uint32_t>(blue) << 16)), m_nOpacity(opacity) {}

CZEPCouleur::~CZEPCouleur() {
    if (m_pOwnerLink != nullptr) m_pOwnerLink->Release();
}

CZEPCouleur* CZEPCouleur::pCreate() {
    return pNewPooledObject<CZEPCouleur>(EPooledType::kCouleur);
}

// The owner link, contexts and container stay those of the destination, so its own owner hears of
// the new value. Copying a colour onto itself notifies nobody.
void CZEPCouleur::CopyValue(CZEPCouleur& source) {
    if (&source == this) return;
    m_nColour = source.m_nColour;
    m_nOpacity = source.m_nOpacity;
    Notify();
}

void CZEPCouleur::ResetValue() {
    SetOwnerLink(nullptr);
    m_nColour = 0;
    m_nOpacity = 255;
}

// Bit 0 of flags says whether the block goes back to the pool; without it only the destructor runs
// and the storage stays with its holder.
int32_t CZEPCouleur::DeletingDestructor(uint32_t flags) {
    this->~CZEPCouleur();
    if ((flags & 1) != 0) FreePooledBlock(EPooledType::kCouleur, this);
    return 0;
}

int32_t CZEPCouleur::AddRef() {
    // Pairs with the container->Release() in Release: one reference there for each one here.
    if (m_pContainer != nullptr) m_pContainer->AddRef();
    return nAddRefObject();
}

// An embedded colour is never destroyed through its count: its container holds the first
// reference and destroys it in place. Releasing the container may destroy this colour, so
// nothing is touched after it.
int32_t CZEPCouleur::Release() {
    if (m_pContainer == nullptr) return nReleaseObject();
    IVMObject* const container = m_pContainer;
    // fetch_sub gives the count before the decrement, so going from 2 to 1 answers 2.
    const int32_t before = m_nRefCount.fetch_sub(1);
    container->Release();
    return before;
}

IZEPCouleur* CZEPCouleur::pGetColour() {
    // The caller receives a reference of its own and must release it.
    AddRef();
    return this;
}

int32_t CZEPCouleur::nGetRed(STPropertyContext*, CXError*) {
    return static_cast<int32_t>(m_nColour & 0xFF);
}

void CZEPCouleur::SetRed(STPropertyContext*, CXError*, int32_t red) {
    // The mask clears only the red byte: 0x332211 with red 0x44 becomes 0x332244.
    StoreColour((m_nColour & 0xFFFF00) | nByte(red));
}

int32_t CZEPCouleur::nGetGreen(STPropertyContext*, CXError*) {
    return static_cast<int32_t>((m_nColour >> 8) & 0xFF);
}

void CZEPCouleur::SetGreen(STPropertyContext*, CXError*, int32_t green) {
    StoreColour((m_nColour & 0xFF00FF) | (nByte(green) << 8));
}

int32_t CZEPCouleur::nGetBlue(STPropertyContext*, CXError*) {
    return static_cast<int32_t>((m_nColour >> 16) & 0xFF);
}

void CZEPCouleur::SetBlue(STPropertyContext*, CXError*, int32_t blue) {
    StoreColour((m_nColour & 0x00FFFF) | (nByte(blue) << 16));
}

int32_t CZEPCouleur::nGetHue(STPropertyContext*, CXError*) {
    // Packed HSL has hue in bits 0 to 7, saturation in 8 to 15 and lightness in 16 to 23.
    return nRgbToHslPacked(m_nColour) & 0xFF;
}

void CZEPCouleur::SetHue(STPropertyContext*, CXError*, int32_t hue) {
    // The hue is cut to its byte, so that it cannot spill into the saturation.
    const int32_t packed =
        (nRgbToHslPacked(m_nColour) & 0xFFFF00) | static_cast<int32_t>(nByte(hue));
    // Only the RGB result is kept, so a later nGetHue is computed from it and may differ slightly
    // from the hue set.
    StoreColour(nHslPackedToRgb(packed).nValue);
}

int32_t CZEPCouleur::nGetSaturation(STPropertyContext*, CXError*) {
    return (nRgbToHslPacked(m_nColour) >> 8) & 0xFF;
}

void CZEPCouleur::SetSaturation(STPropertyContext*, CXError*, int32_t saturation) {
    StoreColour(nSetColourSaturation(m_nColour, static_cast<uint8_t>(saturation)).nValue);
}

int32_t CZEPCouleur::nGetLightness(STPropertyContext*, CXError*) {
    return (nRgbToHslPacked(m_nColour) >> 16) & 0xFF;
}

void CZEPCouleur::SetLightness(STPropertyContext*, CXError*, int32_t lightness) {
    StoreColour(nSetColourLightness(m_nColour, static_cast<uint8_t>(lightness)).nValue);
}

int32_t CZEPCouleur::nGetAlpha(STPropertyContext*, CXError*) {
    return m_nOpacity;
}

void CZEPCouleur::SetAlpha(STPropertyContext*, CXError*, int32_t opacity) {
    // Opacity lies outside the colour word, so this bypasses StoreColour and must notify by
    // itself.
    m_nOpacity = static_cast<uint8_t>(opacity);
    Notify();
}

int32_t CZEPCouleur::nGetColour(STPropertyContext*, CXError*) {
    return static_cast<int32_t>(m_nColour);
}

void CZEPCouleur::SetColour(STPropertyContext*, CXError*, int32_t colour) {
    const ColourValue value(static_cast<uint32_t>(colour));
    m_nColour = nResolveColour(&value);
    // Setting a whole colour discards any earlier opacity; Set is the call that takes both.
    m_nOpacity = 255;
    Notify();
}

void CZEPCouleur::SetOwnerLink(IZEPColourOwner* link) {
    // The new link is counted before the old one is released, so setting the same link again
    // cannot destroy it midway.
    if (link != nullptr) link->AddRef();
    IZEPColourOwner* const previous = m_pOwnerLink;
    m_pOwnerLink = link;
    if (previous != nullptr) previous->Release();
}

void CZEPCouleur::Set(STPropertyContext*, CXError*, uint32_t colour, int32_t opacity) {
    m_nColour = colour;
    m_nOpacity = static_cast<uint8_t>(opacity);
    // Both values are stored before this single notification, so the owner never sees the new
    // colour with the old opacity.
    Notify();
}

void CZEPCouleur::Get(STPropertyContext*, CXError*, uint32_t* colour, int32_t* opacity) {
    // Either output may be null when the caller wants only the other.
    if (colour != nullptr) *colour = m_nColour;
    if (opacity != nullptr) *opacity = m_nOpacity;
}

void CZEPCouleur::StoreColour(uint32_t colour) {
    m_nColour = colour & 0xFFFFFF;
    Notify();
}

void CZEPCouleur::Notify() {
    if (m_pOwnerLink != nullptr) {
        // The contexts go back unchanged, which lets one owner tell which of its colours changed.
        m_pOwnerLink->OnColourChanged(m_nContextA, m_nContextB, m_nColour, m_nOpacity);
    }
}

CZEPCouleur* pCouleurOf(IVMObject* object) {
    if (object == nullptr) return nullptr;
    // Once the type is registered, an object of another type is refused.
    if (gpCouleurTypeId != nullptr && object->pCastTo(gpCouleurTypeId) == nullptr) return nullptr;
    return static_cast<CZEPCouleur*>(static_cast<CZEPObject*>(object->pGetObject()));
}

IVMObject* CreateCouleur(void*, STPropertyContext*, void*, void*) {
    CZEPCouleur* colour = CZEPCouleur::pCreate();
    return colour != nullptr ? colour->pGetVMObject() : nullptr;
}

IVMObject* CopyCouleur(IVMObject* destination, IVMObject* source) {
    CZEPCouleur* to = pCouleurOf(destination);
    CZEPCouleur* from = pCouleurOf(source);
    // If either handle is refused, the destination keeps its value and is still returned.
    if (to != nullptr && from != nullptr) to->CopyValue(*from);
    return destination;
}

void SetCouleurTypeId(IVMTypeObject* typeId) {
    gpCouleurTypeId = typeId;
}

void ResetCouleur(IVMObject* object, intptr_t, intptr_t) {
    if (CZEPCouleur* colour = pCouleurOf(object)) colour->ResetValue();
}

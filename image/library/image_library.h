// CImageLibrary: the module's image-library manager, where image sources become image objects
// and images are saved again. Two exist while the image-library side is initialised, each
// embedded in an external-library object (vm/external_image_libraries.h) that counts its
// users; the manager's own AddRef and Release count on that object.
#pragma once

#include <cstdint>

#include "image/format_mask.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/kernel.h"

class IComposanteProxy;

// What the manager's reference counting counts on (its embedding object).
class IImageLibraryOwner {
public:
    virtual int32_t AddRefOwner() = 0;
    virtual int32_t ReleaseOwner() = 0;

protected:
    ~IImageLibraryOwner() = default;
};

class CImageLibrary {
public:
    CImageLibrary();
    virtual ~CImageLibrary();
    CImageLibrary(const CImageLibrary&) = delete;
    CImageLibrary& operator=(const CImageLibrary&) = delete;

    // ---- Virtual operations, in slot order (slot 0 is empty).
    virtual void Reserved0() {}
    virtual int32_t AddRef();   // 1: counted on the owner
    virtual int32_t Release();  // 2: counted on the owner

    // The embedding object, set once by it.
    void SetOwner(IImageLibraryOwner* owner) { m_pOwner = owner; }

    CFormatMask& rGetFormatMask() { return m_formatMask; }
    int32_t nGetGdiplusCodecs() const { return m_nGdiplusCodecs; }
    void SetGdiplusCodecs(int32_t on) { m_nGdiplusCodecs = on; }
    // The "MainIMG" fallback manager's component, or null.
    IComposanteProxy* pGetFallback() const { return m_pFallback; }
    void SetFallback(IComposanteProxy* fallback) { m_pFallback = fallback; }
    // Releases the fallback component (its slot 6) and forgets it.
    void ReleaseFallback();
    CRITICAL_SECTION* pGetCacheLock() { return &m_csCache; }
    CRITICAL_SECTION* pGetThumbnailLock() { return &m_csThumbnail; }

private:
    IImageLibraryOwner* m_pOwner = nullptr;
    int32_t m_nPaletteFlag = 0;
    HPALETTE m_hPalette = nullptr;
    PALETTEENTRY m_aPalette[256] = {};
    int32_t m_nGdiplusCodecs = 0;
    int32_t m_nGdiplusStartOutcome = 0;
    CRITICAL_SECTION m_csCache{};
    int32_t m_nEffectsConfigured = 0;
    CRITICAL_SECTION m_csThumbnail{};
    IComposanteProxy* m_pFallback = nullptr;
    intptr_t m_nSwfProvider = 0;
    CFormatMask m_formatMask;
};

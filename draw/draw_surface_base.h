// CDrawSurface: the base of every surface: the atomic reference count, the owner image library
// (handed to the pictures a surface makes), the scale, and the defaults of the operations a
// surface class does not override.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/destructible.h"
#include "draw/draw_surface.h"

class CImageLibrary;

class CDrawSurface : public IDrawSurface, public IDestructible {
public:
    CDrawSurface(const CDrawSurface&) = delete;
    CDrawSurface& operator=(const CDrawSurface&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    ISurfaceDc* pGetDcSide() override { return nullptr; }
    int32_t Reserved3() override { return 0; }
    ISurfaceGdiPlus* pGetGdiPlusSide() override { return nullptr; }
    int32_t Reserved5() override { return 0; }
    ISurfaceD2D* pGetD2DSide() override { return nullptr; }
    int32_t Reserved8() override { return 0; }
    SIZE* GetPixelSize(SIZE* out) override;  // {-1, -1}: not known
    double dGetScale() override { return m_dScale; }
    bool bRecreateBitmap() override { return false; }
    int32_t Reserved15() override { return 0; }
    int32_t Reserved16(int32_t) override { return 0; }
    void Reserved17(int32_t, int32_t) override {}
    int32_t nGetBitsPerPixel() override { return 24; }
    bool bHasAlpha() override { return false; }
    int32_t Reserved20() override { return 0; }
    int32_t nGetDpi() override { return 96; }
    void SetDc(HDC, bool) override {}

    CImageLibrary* pGetOwner() const { return m_pOwner; }

protected:
    // With one reference, for the creator.
    explicit CDrawSurface(CImageLibrary* owner) : m_pOwner(owner) {}
    ~CDrawSurface() override = default;

    // Changes of scale smaller than this are ignored.
    static constexpr double kScaleTolerance = 1e-5;

    double m_dScale = 1.0;

private:
    std::atomic<int32_t> m_nRefCount{1};
    CImageLibrary* m_pOwner;
};

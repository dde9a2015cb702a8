// A raster picture on the heap for the Image tests: 24-bit or 32-bit pixels in bottom-up rows
// padded to 4 bytes, a real effects object on them, counted references (it deletes itself at
// 0, so the sanitizer sees a reference too many or too few), copies, metadata values by
// number, and switches for the answers the Image value branches on.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/model/colour.h"
#include "draw/picture.h"
#include "draw/pixel_lock.h"
#include "foundation/grow_array.h"
#include "vm/vm_value.h"

class CImageTestPicture final : public CPicture {
public:
    // One reference for the caller.
    static CImageTestPicture* pNew(int32_t width, int32_t height, int32_t bitsPerPixel = 32) {
        return new CImageTestPicture(width, height, bitsPerPixel);
    }

    int32_t AddRef() override { return ++m_nCount; }
    int32_t Release() override {
        const int32_t count = --m_nCount;
        if (count == 0) delete this;
        return count;
    }
    int32_t nGetWidth() override { return m_nWidth; }
    int32_t nGetHeight() override { return m_nHeight; }
    int32_t nGetBitsPerPixel(int32_t) override { return m_nBitsPerPixel; }
    bool bHasTransparency() override { return m_bTransparent; }
    LPCWSTR pGetFormatName() override { return m_pFormat; }
    CPicture* pGetWicPicture() override { return m_bDeviceBound ? this : nullptr; }
    CBitmapEffects* pCreateBitmapEffects(const int32_t*, int32_t, void*) override {
        return m_nBitsPerPixel >= 24 ? pNewBitmapEffects(this) : nullptr;
    }
    IPixelLock* pLockPixels(int32_t, int32_t) override { return new CLock(*this); }
    CPicture* pGetBitmap(int32_t) override { return pCopy(); }
    // Records the request (on the original of a copy) and answers a 1 x 1 raster picture.
    CPicture* pToBitmapPicture(IDrawContext*, const SIZE* size, int32_t mode, int32_t) override {
        CImageTestPicture* original = m_pOriginal != nullptr ? m_pOriginal : this;
        original->m_redrawSize = *size;
        original->m_nRedrawMode = mode;
        return pNew(1, 1, 32);
    }
    CPicture* pRenderToBitmap(int32_t) override {
        CImageTestPicture* copy = pNew(m_nWidth, m_nHeight, 32);
        copy->m_bytes.assign(copy->m_bytes.size(), 0);
        return copy;
    }
    bool bGetProperty(int32_t number, CVMValue* out) override {
        const auto found = m_values.find(number);
        if (found == m_values.end()) return false;
        out->SetInt32(found->second);
        return true;
    }
    bool bSetProperty(int32_t number, const CVMValue* value, CXError*) override {
        int32_t word = 0;
        if (value == nullptr || value->nGetInteger(&word) != 0) return false;
        m_values[number] = word;
        return true;
    }
    void pGetPropertyList(CXGrowArray* numbers) override {
        for (const auto& [number, value] : m_values)
            numbers->Append(&number);
    }

    int32_t nReferences() const { return m_nCount; }
    SIZE RedrawSize() const { return m_redrawSize; }
    int32_t nRedrawMode() const { return m_nRedrawMode; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }
    void SetFormat(LPCWSTR format) { m_pFormat = format; }
    // Answers as a picture bound to its device: the Image keeps a copy of it.
    void SetDeviceBound(bool bound) { m_bDeviceBound = bound; }
    void SetValue(int32_t number, int32_t value) { m_values[number] = value; }

    PackedColour At(int32_t x, int32_t y) const {
        const uint8_t* p = pAddress(x, y);
        return PackedColour{p[0], p[1], p[2], m_nBitsPerPixel == 32 ? p[3] : uint8_t{255}};
    }
    void Set(int32_t x, int32_t y, PackedColour colour) {
        uint8_t* p = pAddress(x, y);
        p[0] = colour.nBlue;
        p[1] = colour.nGreen;
        p[2] = colour.nRed;
        if (m_nBitsPerPixel == 32) p[3] = colour.nAlpha;
    }
    void Fill(PackedColour colour) {
        for (int32_t y = 0; y < m_nHeight; ++y)
            for (int32_t x = 0; x < m_nWidth; ++x)
                Set(x, y, colour);
    }
    // Each pixel a colour of its own: B = x, G = y, R = x + y, A = 200.
    void FillGradient() {
        for (int32_t y = 0; y < m_nHeight; ++y)
            for (int32_t x = 0; x < m_nWidth; ++x)
                Set(x, y,
                    PackedColour{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                 static_cast<uint8_t>(x + y), 200});
    }

private:
    CImageTestPicture(int32_t width, int32_t height, int32_t bitsPerPixel)
        : CPicture(nullptr),
          m_nWidth(width),
          m_nHeight(height),
          m_nBitsPerPixel(bitsPerPixel),
          m_nStride((width * (bitsPerPixel / 8) + 3) / 4 * 4),
          m_bytes(static_cast<size_t>(m_nStride) * static_cast<size_t>(height), 0) {}
    ~CImageTestPicture() override = default;

    CImageTestPicture* pCopy() const {
        CImageTestPicture* copy = pNew(m_nWidth, m_nHeight, m_nBitsPerPixel);
        copy->m_bytes = m_bytes;
        copy->m_values = m_values;
        copy->m_bTransparent = m_bTransparent;
        copy->m_pOriginal =
            m_pOriginal != nullptr ? m_pOriginal : const_cast<CImageTestPicture*>(this);
        return copy;
    }

    class CLock final : public IPixelLock {
    public:
        explicit CLock(CImageTestPicture& owner) : m_owner(owner) {}
        void Unlock() override { delete this; }
        uint8_t* pGetBits() override { return m_owner.m_bytes.data(); }
        uint8_t* pGetBitsForWrite() override { return m_owner.m_bytes.data(); }
        int32_t nGetStride() override { return m_owner.m_nStride; }
        int32_t nGetWidth() override { return m_owner.m_nWidth; }
        int32_t nGetHeight() override { return m_owner.m_nHeight; }
        int32_t nGetBitsPerPixel() override { return m_owner.m_nBitsPerPixel; }
        bool bHasAlpha() override { return m_owner.m_nBitsPerPixel == 32; }

    private:
        ~CLock() override = default;
        CImageTestPicture& m_owner;
    };

    uint8_t* pAddress(int32_t x, int32_t y) {
        return m_bytes.data() + static_cast<size_t>(m_nHeight - 1 - y) * m_nStride +
               static_cast<size_t>(x) * static_cast<size_t>(m_nBitsPerPixel / 8);
    }
    const uint8_t* pAddress(int32_t x, int32_t y) const {
        return const_cast<CImageTestPicture*>(this)->pAddress(x, y);
    }

    std::atomic<int32_t> m_nCount{1};
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nBitsPerPixel;
    int32_t m_nStride;
    std::vector<uint8_t> m_bytes;
    std::map<int32_t, int32_t> m_values;
    bool m_bTransparent = false;
    bool m_bDeviceBound = false;
    LPCWSTR m_pFormat = u"BMP";
    SIZE m_redrawSize{0, 0};
    int32_t m_nRedrawMode = -1;
    CImageTestPicture* m_pOriginal = nullptr;  // of a copy; outlives it in the tests
};

// The test's own reference to a picture, released at the end of the scope.
struct PictureRef {
    explicit PictureRef(CImageTestPicture* adopted) : picture(adopted) {}
    ~PictureRef() { picture->Release(); }
    PictureRef(const PictureRef&) = delete;
    PictureRef& operator=(const PictureRef&) = delete;
    CImageTestPicture* operator->() const { return picture; }
    CImageTestPicture* picture;
};

inline bool operator==(PackedColour a, PackedColour b) {
    return a.nBlue == b.nBlue && a.nGreen == b.nGreen && a.nRed == b.nRed && a.nAlpha == b.nAlpha;
}
inline void PrintTo(PackedColour c, std::ostream* os) {
    *os << "{B " << int{c.nBlue} << ", G " << int{c.nGreen} << ", R " << int{c.nRed} << ", A "
        << int{c.nAlpha} << "}";
}

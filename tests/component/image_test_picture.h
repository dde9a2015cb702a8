// A raster picture on the heap for the Image tests: the test-support buffer picture with a
// real effects object on its pixels, counted references (it deletes itself at 0, so the
// sanitizer sees a reference too many or too few), copies, metadata values by number, and
// switches for the answers the Image value branches on.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "draw/bitmap_effects.h"
#include "foundation/grow_array.h"
#include "support/test_picture.h"
#include "vm/vm_value.h"

class CImageTestPicture final : public CTestPicture {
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
    bool bHasTransparency() override { return m_bTransparent; }
    LPCWSTR pGetFormatName() override { return m_pFormat; }
    CPicture* pGetWicPicture() override { return m_bDeviceBound ? this : nullptr; }
    CBitmapEffects* pCreateBitmapEffects(const int32_t*, int32_t, void*) override {
        return nGetBitsPerPixel(0) >= 24 ? pNewBitmapEffects(this) : nullptr;
    }
    CPicture* pGetBitmap(int32_t) override { return pCopy(); }
    // Records the request (on the original of a copy) and answers a 1 x 1 raster picture.
    CPicture* pToBitmapPicture(IDrawContext*, const SIZE* size, int32_t mode, int32_t) override {
        CImageTestPicture* original = m_pOriginal != nullptr ? m_pOriginal : this;
        original->m_redrawSize = *size;
        original->m_nRedrawMode = mode;
        return pNew(1, 1, 32);
    }
    CPicture* pRenderToBitmap(int32_t) override {
        return pNew(nGetWidth(), nGetHeight(), 32);  // all zero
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

private:
    CImageTestPicture(int32_t width, int32_t height, int32_t bitsPerPixel)
        : CTestPicture(width, height, bitsPerPixel, bitsPerPixel == 32) {}
    ~CImageTestPicture() override = default;

    CImageTestPicture* pCopy() {
        CImageTestPicture* copy = pNew(nGetWidth(), nGetHeight(), nGetBitsPerPixel(0));
        copy->Bytes() = Bytes();
        copy->m_values = m_values;
        copy->m_bTransparent = m_bTransparent;
        copy->m_pOriginal = m_pOriginal != nullptr ? m_pOriginal : this;
        return copy;
    }

    std::atomic<int32_t> m_nCount{1};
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

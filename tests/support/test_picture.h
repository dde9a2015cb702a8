// A picture over a plain buffer for the tests of what reads and writes pictures' pixels: 24-bit
// or 32-bit pixels in bottom-up rows padded to 4 bytes, locked through an IPixelLock that
// points at the buffer. It can be told to refuse its lock, and counts the locks it has open.
// On its own it lives on the test's stack (its references are counted, never freed); tests
// that need more of a picture derive from it.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "draw/model/colour.h"
#include "draw/picture.h"
#include "draw/pixel_buffer_view.h"
#include "draw/pixel_lock.h"

class CTestPicture : public CPicture {
public:
    CTestPicture(int32_t width, int32_t height, int32_t bitsPerPixel, bool hasAlpha)
        : CPicture(nullptr),
          m_nWidth(width),
          m_nHeight(height),
          m_nBitsPerPixel(bitsPerPixel),
          m_bHasAlpha(hasAlpha),
          m_nStride((width * (bitsPerPixel / 8) + 3) / 4 * 4),
          m_bytes(static_cast<size_t>(m_nStride) * height, 0) {}
    ~CTestPicture() override = default;

    int32_t AddRef() override { return ++m_nCount; }
    int32_t Release() override { return --m_nCount; }
    int32_t nGetWidth() override { return m_nWidth; }
    int32_t nGetHeight() override { return m_nHeight; }
    int32_t nGetBitsPerPixel(int32_t) override { return m_nBitsPerPixel; }
    IPixelLock* pLockPixels(int32_t mode, int32_t) override {
        if (m_bRefuse) return nullptr;
        m_nLastMode = mode;
        ++m_nOpenLocks;
        return new CLock(*this);
    }

    void Refuse(bool refuse) { m_bRefuse = refuse; }
    int32_t nOpenLocks() const { return m_nOpenLocks; }
    int32_t nLastMode() const { return m_nLastMode; }
    int32_t nStride() const { return m_nStride; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }
    // A view straight over the buffer, for the routines that take views.
    CPixelBufferView View() {
        CPixelBufferView view;
        view.Init(m_bytes.data(), m_nWidth, m_nHeight, m_nBitsPerPixel, m_nStride,
                  m_bHasAlpha ? 1 : 0);
        return view;
    }

    // The pixel (x, y from the top); alpha as stored (24 bits: 0).
    PackedColour At(int32_t x, int32_t y) const {
        const uint8_t* p = pAddress(x, y);
        return PackedColour{p[0], p[1], p[2], m_nBitsPerPixel == 32 ? p[3] : uint8_t{0}};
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
    class CLock final : public IPixelLock {
    public:
        explicit CLock(CTestPicture& owner) : m_owner(owner) {}
        void Unlock() override {
            --m_owner.m_nOpenLocks;
            delete this;
        }
        uint8_t* pGetBits() override { return m_owner.m_bytes.data(); }
        uint8_t* pGetBitsForWrite() override { return m_owner.m_bytes.data(); }
        int32_t nGetStride() override { return m_owner.m_nStride; }
        int32_t nGetWidth() override { return m_owner.m_nWidth; }
        int32_t nGetHeight() override { return m_owner.m_nHeight; }
        int32_t nGetBitsPerPixel() override { return m_owner.m_nBitsPerPixel; }
        bool bHasAlpha() override { return m_owner.m_bHasAlpha; }

    private:
        ~CLock() override = default;
        CTestPicture& m_owner;
    };

    uint8_t* pAddress(int32_t x, int32_t y) {
        return m_bytes.data() + static_cast<size_t>(m_nHeight - 1 - y) * m_nStride +
               static_cast<size_t>(x) * (m_nBitsPerPixel / 8);
    }
    const uint8_t* pAddress(int32_t x, int32_t y) const {
        return const_cast<CTestPicture*>(this)->pAddress(x, y);
    }

    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nBitsPerPixel;
    bool m_bHasAlpha;
    int32_t m_nStride;
    std::vector<uint8_t> m_bytes;
    bool m_bRefuse = false;
    int32_t m_nOpenLocks = 0;
    int32_t m_nLastMode = -1;
    int32_t m_nCount = 1;
};

inline bool operator==(PackedColour a, PackedColour b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline void PrintTo(PackedColour c, std::ostream* os) {
    *os << "{B " << int{c.nBlue} << ", G " << int{c.nGreen} << ", R " << int{c.nRed} << ", A "
        << int{c.nAlpha} << "}";
}

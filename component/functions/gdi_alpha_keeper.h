// A destination that keeps alpha draws on an ARGB bitmap, where what is drawn becomes opaque.
// While its 32-bit bitmap is drawn by GDI instead (GDI+ bitmap contexts are not available), GDI
// sets the alpha byte of every pixel it writes to 0. The keeper marks the bitmap before a
// drawing call (alpha 1 everywhere, the old alpha saved) and afterwards makes what GDI wrote
// opaque, puts the old alpha back where nothing was written, and composes what was blended.
#pragma once

#include <cstdint>
#include <vector>

class IDrawContext;
class IZEPImage;

class CGdiAlphaKeeper {
public:
    CGdiAlphaKeeper() = default;
    CGdiAlphaKeeper(const CGdiAlphaKeeper&) = delete;
    CGdiAlphaKeeper& operator=(const CGdiAlphaKeeper&) = delete;

    // Marks the bitmap when the destination keeps alpha and the context draws with GDI on
    // 32-bit pixels the module can reach; otherwise does nothing.
    void Begin(IZEPImage* destination, IDrawContext* context);
    // Resolves the marks; nothing when Begin marked nothing.
    void End();

private:
    uint8_t* m_pBits = nullptr;
    int64_t m_nPixels = 0;
    std::vector<uint8_t> m_savedAlpha;
};

// An ARGB bitmap makes what is drawn on it opaque. While a 32-bit bitmap is drawn by GDI
// instead (GDI+ bitmap contexts are not available), GDI sets the alpha byte of every pixel it
// writes to 0. The marks are put on the bitmap before drawing (alpha 1 everywhere, the old
// alpha saved); afterwards what GDI wrote becomes opaque, the old alpha comes back where nothing
// was written, and what was blended is composed over the old alpha.
#pragma once

#include <cstdint>
#include <vector>

class IDrawContext;

class CGdiAlphaMarks {
public:
    CGdiAlphaMarks() = default;
    CGdiAlphaMarks(const CGdiAlphaMarks&) = delete;
    CGdiAlphaMarks& operator=(const CGdiAlphaMarks&) = delete;

    // Marks the bitmap when the context draws with GDI on 32-bit pixels the module can reach;
    // otherwise does nothing.
    void Begin(IDrawContext* context);
    // Resolves the marks; nothing when Begin marked nothing.
    void End();

private:
    uint8_t* m_pBits = nullptr;
    int64_t m_nPixels = 0;
    std::vector<uint8_t> m_savedAlpha;
};

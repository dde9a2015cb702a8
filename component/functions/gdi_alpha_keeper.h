// A destination that keeps alpha draws on an ARGB bitmap, where what is drawn becomes opaque;
// while GDI draws its 32-bit bitmap instead, the keeper puts the alpha right around each
// drawing call (CGdiAlphaMarks).
#pragma once

#include "draw/gdi_alpha_marks.h"

class IDrawContext;
class IZEPImage;

class CGdiAlphaKeeper {
public:
    CGdiAlphaKeeper() = default;
    CGdiAlphaKeeper(const CGdiAlphaKeeper&) = delete;
    CGdiAlphaKeeper& operator=(const CGdiAlphaKeeper&) = delete;

    // Marks the bitmap when the destination keeps alpha (see CGdiAlphaMarks::Begin).
    void Begin(IZEPImage* destination, IDrawContext* context);
    // Resolves the marks; nothing when Begin marked nothing.
    void End();

private:
    CGdiAlphaMarks m_marks;
};

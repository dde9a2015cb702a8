// CGdiplusAnimation: the frame player of a multi-frame GDI+ picture. Each tick shows the next
// frame of the picture's image in the time dimension and repaints the window; no target image
// of the library is needed.
#pragma once

#include <cstdint>

#include "image/image_animation.h"

class CGdiplusPicture;

class CGdiplusAnimation final : public CImageAnimation {
public:
    // The picture owns the animation and outlives it.
    explicit CGdiplusAnimation(CGdiplusPicture* picture) : m_pPicture(picture) {}

    // Advances and selects frame (current - 1) x step + first offset of the time dimension;
    // the whole window is invalidated (no erase) when visible. False at the end.
    bool OnTimer(HWND window, IImageFacade* target) override;
    // Kills the running timer, advances, and unless the animation ended sets the timer again
    // on its window with `interval` (nGetInterval when 0). Answers 1.
    int32_t Rearm(uint32_t timerId, IImageFacade* target, uint32_t interval) override;

private:
    CGdiplusPicture* m_pPicture;
};

/*
 * Plays the frames of a multi-frame GDI+ image. The picture makes its player lazily and gives it
 * the loop flag, a default duration and the frame count. On a tick the player advances, turns its
 * frame number into an index of the time dimension, has the picture select it and repaints the
 * window. Resetting the picture destroys the player, so a newly loaded image gets a fresh one.
 */
#include "image/pictures/gdiplus_animation.h"

#include <new>
#include <vector>

#include "image/pictures/gdiplus_picture.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/user.h"

namespace {

constexpr PROPID kLoopCountProperty = 0x5101;
constexpr uint32_t kFrameMilliseconds = 100;

// Whether the image's loop count exists and is 0 (play for ever).
bool bLoopsForever(GpImage* image) {
    UINT size = 0;
    if (GdipGetPropertyItemSize(image, kLoopCountProperty, &size) != Ok ||
        size < sizeof(PropertyItem))
        return false;
    // Whole 64-bit words keep the PropertyItem aligned; a size of 30 bytes takes 4 words.
    std::vector<uint64_t> buffer((size + 7) / 8);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (GdipGetPropertyItem(image, kLoopCountProperty, size, item) != Ok || item->value == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(item->value);
    if (item->type == PropertyTagTypeShort && item->length >= 2)
        return (bytes[0] | bytes[1] << 8) == 0;
    if (item->type == PropertyTagTypeLong && item->length >= 4)
        return (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24) == 0;
    return false;
}

}  // namespace

bool CGdiplusAnimation::OnTimer(HWND window, IImageFacade*) {
    if (!bAdvance()) return false;
    int32_t step = 1, offset = 0;
    bGetTypeParameter(2, &step);
    bGetTypeParameter(3, &offset);
    // Frame numbers count from 1: with step 1 and offset 0, frame 1 selects index 0. The 64-bit
    // product cannot wrap before the range check.
    const int64_t frame = int64_t{nGetCurrentFrame() - 1} * step + offset;
    if (frame >= 0 && frame <= UINT32_MAX) m_pPicture->bSelectTimeFrame(uint32_t(frame));
    if (window != nullptr && IsWindowVisible(window)) InvalidateRect(window, nullptr, FALSE);
    return true;
}

int32_t CGdiplusAnimation::Rearm(uint32_t timerId, IImageFacade*, uint32_t interval) {
    KillRunningTimer();
    if (OnTimer(hGetWindow(), nullptr) && hGetWindow() != nullptr) SetTimerAgain(timerId, interval);
    return 1;
}

void CGdiplusPicture::CAnimationDeleter::operator()(CGdiplusAnimation* animation) const {
    delete animation;
}

CImageAnimation* CGdiplusPicture::pGetAnimation() {
    if (m_pAnimation) return m_pAnimation.get();
    if (m_bAnimationTried || m_pImage == nullptr) return nullptr;
    // Set before the checks, so a single-frame image or a failed allocation is not tried again
    // until Reset.
    m_bAnimationTried = true;
    const int32_t frames = nGetPageCount();
    if (frames <= 1) return nullptr;
    m_pAnimation.reset(new (std::nothrow) CGdiplusAnimation(this));
    if (!m_pAnimation) return nullptr;
    m_pAnimation->SetLoop(bLoopsForever(m_pImage));
    m_pAnimation->SetDefaultDuration(kFrameMilliseconds);
    m_pAnimation->SetFrameCount(frames);
    return m_pAnimation.get();
}

bool CGdiplusPicture::bSelectTimeFrame(uint32_t frame) {
    if (m_pImage == nullptr) return false;
    // Frames may differ in size, so the cached size is dropped.
    m_nWidth = -1;
    m_nHeight = -1;
    return nKeep(GdipImageSelectActiveFrame(m_pImage, &FrameDimensionTime, frame)) == Ok;
}

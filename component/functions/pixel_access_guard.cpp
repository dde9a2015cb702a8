/*
 * Brackets pixel work on a destination: the constructor takes the picture and an effects object,
 * the destructor optionally writes the picture back and then releases both.
 */
#include "component/functions/pixel_access_guard.h"

#include "draw/bitmap_effects.h"
#include "draw/picture.h"
#include "vm/zep_image.h"

namespace {

// Pixel edits ask for the content at 32 bits per pixel on a black background.
constexpr int32_t kPictureForPixelEdits = 1024;

}  // namespace

CPixelAccessGuard::CPixelAccessGuard(IZEPImage* destination, bool writeBack)
    : m_pDestination(destination), m_bWriteBack(writeBack) {
    if (m_pDestination == nullptr) return;
    m_pPicture = m_pDestination->pGetPicture(kPictureForPixelEdits, 32, 0);
    m_pEffects = m_pDestination->pGetBitmapEffects();
    if (m_pEffects == nullptr && m_pPicture != nullptr)
        m_pEffects = m_pPicture->pCreateBitmapEffects(nullptr, 0, nullptr);
}

CPixelAccessGuard::~CPixelAccessGuard() {
    // Write-back must precede the releases, while the guard's reference still keeps the picture
    // alive. A picture exists only if the destination was not null, so that needs no second test.
    if (m_pPicture != nullptr && m_bWriteBack) m_pDestination->SetPicture(m_pPicture);
    if (m_pEffects != nullptr) m_pEffects->Release();
    if (m_pPicture != nullptr) m_pPicture->Release();
}

// CPixelAccessGuard: the scope of a pixel read or edit on a destination. It holds the
// destination's content as a picture prepared for pixel edits and an effects object on those
// pixels (the destination's own, or else the picture's); when the scope ends with write-back
// asked, the edited picture goes back into the destination.
#pragma once

class CBitmapEffects;
class CPicture;
class IZEPImage;

class CPixelAccessGuard {
public:
    CPixelAccessGuard(IZEPImage* destination, bool writeBack);
    ~CPixelAccessGuard();
    CPixelAccessGuard(const CPixelAccessGuard&) = delete;
    CPixelAccessGuard& operator=(const CPixelAccessGuard&) = delete;

    // The effects object on the pixels, or null when the destination offers none (no
    // reference added: the guard holds it).
    CBitmapEffects* pGetEffects() const { return m_pEffects; }
    CPicture* pGetPicture() const { return m_pPicture; }

private:
    IZEPImage* m_pDestination;
    bool m_bWriteBack;
    CPicture* m_pPicture = nullptr;
    CBitmapEffects* m_pEffects = nullptr;
};

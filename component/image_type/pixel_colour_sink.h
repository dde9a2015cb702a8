// CImagePixelSink: the owner link an Image gives the Couleur values that stand for its pixels.
// A colour holding the link holds a reference to the image; a change of the colour is written
// back into the pixel it stands for.
#pragma once

#include <cstdint>

#include "vm/protocol/zep_couleur.h"

class CZEPImage;

class CImagePixelSink final : public IZEPColourOwner {
public:
    explicit CImagePixelSink(CZEPImage* image) : m_pImage(image) {}
    CImagePixelSink(const CImagePixelSink&) = delete;
    CImagePixelSink& operator=(const CImagePixelSink&) = delete;

    void AddRef() override;
    void Release() override;
    // contextA and contextB are the pixel's x and y.
    void OnColourChanged(int32_t contextA, int32_t contextB, uint32_t colour,
                         int32_t opacity) override;

private:
    CZEPImage* m_pImage;
};

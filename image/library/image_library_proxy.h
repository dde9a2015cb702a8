// The proxy by which another runtime component hands out its image library (the external
// image libraries of this module answer the same protocol): after the common slots, slot 7
// gives the library with one more reference.
#pragma once

#include "image/library/image_library.h"
#include "vm/protocol/image_library_view.h"

class IImageLibraryProxy : public IImageLibraryProxyView {
public:
    CImageLibrary* pGetImageLibrary() override = 0;  // slot 7

protected:
    ~IImageLibraryProxy() = default;
};

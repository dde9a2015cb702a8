// The proxy by which another runtime component hands out its image library (the external
// image libraries of this module answer the same protocol): after the common slots, slot 7
// gives the library with one more reference.
#pragma once

#include "vm/protocol/vm_services.h"

class CImageLibrary;

class IImageLibraryProxy : public IComposanteProxy {
public:
    virtual CImageLibrary* pGetImageLibrary() = 0;  // slot 7

protected:
    ~IImageLibraryProxy() = default;
};

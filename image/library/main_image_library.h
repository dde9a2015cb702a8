// The image library through which the Image value makes its drawing services and reads the
// library's flags: the manager of the module's main external library.
#pragma once

#include <cstdint>

class CImageLibrary;

// Null outside the image library's initialised period (the drawing services then work without
// owner).
CImageLibrary* pMainImageLibrary();
// The main library's enabled-format bits (CFormatMask: 0x80 TIFF); 0 outside the image
// library's initialised period.
uint32_t nMainImageLibraryFlags();
// The enabled-format bits of a library (defined by the image library).
uint32_t nGetLibraryFormatBits(CImageLibrary* library);

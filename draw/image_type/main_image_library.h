// The image library through which the Image value makes its drawing services and reads the
// library's flags: the manager of the module's main external library.
#pragma once

#include <cstdint>

class CImageLibrary;

// Null outside the image library's initialised period (the drawing services then work without
// owner).
CImageLibrary* pMainImageLibrary();
// The main library's flags; 0 while the image library does not publish them.
uint32_t nMainImageLibraryFlags();

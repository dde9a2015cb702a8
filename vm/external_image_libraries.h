// The two external image libraries other modules reach through the image-library exports: an
// auxiliary one and the main one, through which all of the module's own image work goes.
#pragma once

#include <cstdint>

class CExternalImageLibrary;

extern CExternalImageLibrary* gpAuxImageLibrary;
extern CExternalImageLibrary* gpMainImageLibrary;

// Clears these bits of the main library's enabled-format mask; nothing without the library.
void DisableMainLibraryFormats(uint32_t formatBits);
// Module stop: the auxiliary, then the main library releases its "MainIMG" fallback component
// and forgets it, so that a later start asks again.
void ReleaseImageLibraryFallbacks();

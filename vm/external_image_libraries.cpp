#include "vm/external_image_libraries.h"

// The libraries are made by the first bExternalInitLibrary; until the image library exists
// there are none and these operations have nothing to act on.
CExternalImageLibrary* gpAuxImageLibrary = nullptr;
CExternalImageLibrary* gpMainImageLibrary = nullptr;

void DisableMainLibraryFormats(uint32_t /*formatBits*/) {}

void ReleaseImageLibraryFallbacks() {}

/*
 * Forwards to the main external image library, and reads its format bits as 0 when there is none.
 */
#include "image/library/main_image_library.h"

#include "image/library/external_image_libraries.h"

CImageLibrary* pMainImageLibrary() {
    return pGetMainImageLibrary();
}

uint32_t nMainImageLibraryFlags() {
    CImageLibrary* library = pGetMainImageLibrary();
    return library != nullptr ? nGetLibraryFormatBits(library) : 0;
}

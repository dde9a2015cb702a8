#include "draw/image_type/main_image_library.h"

#include "vm/external_image_libraries.h"

CImageLibrary* pMainImageLibrary() {
    return pGetMainImageLibrary();
}

uint32_t nMainImageLibraryFlags() {
    CImageLibrary* library = pGetMainImageLibrary();
    return library != nullptr ? nGetLibraryFormatBits(library) : 0;
}

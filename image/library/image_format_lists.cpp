#include "draw/image_format_lists.h"

#include "image/library/image_library.h"

void GetLibraryFilterTexts(CImageLibrary* library, CXString& out) {
    if (library != nullptr) library->GetFilterTexts(out);
}

void GetLibraryExtensionList(CImageLibrary* library, CXString& out) {
    if (library != nullptr) library->GetExtensionList(out);
}

/*
 * Hands list requests on to the two functions in the registered record, of which only the pointer
 * is kept.
 */
#include "draw/image_format_lists.h"

namespace {
// Set during static initialisation, before any thread can ask.
constinit const STImageFormatLists* gpLists = nullptr;
}  // namespace

void RegisterImageFormatLists(const STImageFormatLists* lists) {
    gpLists = lists;
}

void GetLibraryFilterTexts(CImageLibrary* library, CXString& out) {
    // Without a library or record, `out` is left as it was, not emptied.
    if (library != nullptr && gpLists != nullptr) gpLists->pfnFilterTexts(library, out);
}

void GetLibraryExtensionList(CImageLibrary* library, CXString& out) {
    if (library != nullptr && gpLists != nullptr) gpLists->pfnExtensionList(library, out);
}

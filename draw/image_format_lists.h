// The image library's format and extension lists, as the drawing contexts hand them out. The
// image layer registers the two calls when it is loaded; without them the lists stay empty.
#pragma once

class CImageLibrary;
class CXString;

// Nothing without a library.
void GetLibraryFilterTexts(CImageLibrary* library, CXString& out);
void GetLibraryExtensionList(CImageLibrary* library, CXString& out);

struct STImageFormatLists {
    void (*pfnFilterTexts)(CImageLibrary* library, CXString& out);
    void (*pfnExtensionList)(CImageLibrary* library, CXString& out);
};
// Called once, while the process loads the image layer; the record outlives every call.
void RegisterImageFormatLists(const STImageFormatLists* lists);

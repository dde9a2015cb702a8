// The image library's format and extension lists, as the drawing contexts hand them out.
#pragma once

class CImageLibrary;
class CXString;

// Nothing without a library.
void GetLibraryFilterTexts(CImageLibrary* library, CXString& out);
void GetLibraryExtensionList(CImageLibrary* library, CXString& out);

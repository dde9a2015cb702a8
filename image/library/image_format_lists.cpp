// The image library's lists for the drawing contexts (draw/image_format_lists.h).
#include "draw/image_format_lists.h"

#include "image/library/image_library.h"

namespace {

constexpr STImageFormatLists kLists{
    [](CImageLibrary* library, CXString& out) { library->GetFilterTexts(out); },
    [](CImageLibrary* library, CXString& out) { library->GetExtensionList(out); },
};

}  // namespace

// Named for the linker (qx_image's link options keep this unit wherever the layer is linked).
extern "C" const bool gbImageFormatListsRegistered;
extern "C" const bool gbImageFormatListsRegistered = (RegisterImageFormatLists(&kLists), true);

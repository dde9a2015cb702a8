// The SVG slot of the picture proxy: registered from a static initialiser, since the image
// layer below cannot name this class.
#include <new>

#include "image/pictures/picture_proxy.h"
#include "svg/svg_picture.h"

namespace {

CPicture* pNewSvgPicture(CImageLibrary* owner) {
    CPicture* picture = new (std::nothrow) CSvgPicture(owner);
    if (picture != nullptr) picture->AddRef();
    return picture;
}

}  // namespace

// Named for the linker (qx_svg's link options keep this unit wherever the layer is linked).
extern "C" const bool gbSvgPictureMakerRegistered;
extern "C" const bool gbSvgPictureMakerRegistered =
    (RegisterSvgPictureMaker(&pNewSvgPicture), true);

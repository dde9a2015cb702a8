// Loading from memory with type detection: every codec the library knows is tried on the bytes
// (with and without a name that points at one), and a loaded image is asked its size and depth.
#include <cstddef>
#include <cstdint>

#include "foundation/xerror.h"
#include "fuzz/fuzz_input.h"
#include "image/image_facade.h"
#include "image/library/image_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CImageLibrary library;
    // The first byte picks a name, so that each codec's extension path is reached too.
    static const char16_t* const kNames[] = {
        nullptr,  u"f.bmp", u"f.png",  u"f.gif", u"f.jpg", u"f.tif", u"f.tga", u"f.pcx",
        u"f.psd", u"f.ico", u"f.webp", u"f.swf", u"f.pcd", u"f.icw", u"f.emf", u"f.dib"};
    const char16_t* name =
        size > 0 ? kNames[data[0] % (sizeof kNames / sizeof kNames[0])] : nullptr;
    _CXErrorModule61 error;
    TRef<IImageFacade> image(
        library.pLoadFromMemoryItf(name, data, static_cast<uint32_t>(size), &error));
    if (image) {
        SIZE extent{};
        image->GetSize(&extent);
        image->nGetBitsPerPixel();
        image->bHasAlphaChannel();
    }
    return 0;
}

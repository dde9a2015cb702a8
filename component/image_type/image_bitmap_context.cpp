#include "component/image_type/image_bitmap_context.h"

#include "draw/draw_services_impl.h"
#include "image/library/main_image_library.h"

IDrawContext* pNewImageBitmapContext(int32_t width, int32_t height, bool opaque) {
    CDrawServices services(pMainImageLibrary());
    const SIZE size{width, height};
    // GDI bitmaps: pictures, raster operations and the alpha keeper work on them; pictures do
    // not draw themselves on GDI+ contexts yet.
    const uint32_t gdi = draw_services_flags::kGdi;
    if (opaque) return services.pCreateBitmapContext(&size, draw_bitmap_types::kDib24, gdi);
    return services.pCreateBitmapContext(&size, draw_bitmap_types::kDib32Alpha, gdi);
}

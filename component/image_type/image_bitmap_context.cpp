#include "component/image_type/image_bitmap_context.h"

#include "draw/draw_services_impl.h"
#include "image/library/main_image_library.h"

IDrawContext* pNewImageBitmapContext(int32_t width, int32_t height, bool opaque) {
    CDrawServices services(pMainImageLibrary());
    const SIZE size{width, height};
    // Opaque: a GDI bitmap, drawn as before. With alpha: the GDI+ ARGB bitmap, where GDI+
    // keeps alpha and smooths; the fall-back draws what GDI draws (text, raster operations).
    if (opaque)
        return services.pCreateBitmapContext(&size, draw_bitmap_types::kDib24,
                                             draw_services_flags::kGdi);
    return services.pCreateBitmapContext(&size, draw_bitmap_types::kGdiPlusArgb32, 0);
}

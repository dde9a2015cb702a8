#include "component/image_type/image_bitmap_context.h"

#include "draw/draw_services_impl.h"
#include "image/library/main_image_library.h"

IDrawContext* pNewImageBitmapContext(int32_t width, int32_t height, bool opaque) {
    CDrawServices services(pMainImageLibrary());
    const SIZE size{width, height};
    // GDI+ contexts with the GDI fall-back (no back-end flag). Opaque: a 24-bit GDI bitmap,
    // where plain opaque drawing stays GDI's and GDI+ draws alpha and smoothing. With alpha:
    // the ARGB GDI+ bitmap, drawn by GDI+; the fall-back draws text and raster operations.
    if (opaque) return services.pCreateBitmapContext(&size, draw_bitmap_types::kDib24, 0);
    return services.pCreateBitmapContext(&size, draw_bitmap_types::kGdiPlusArgb32, 0);
}

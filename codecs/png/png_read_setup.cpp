/*
 * Reads the header, asks libpng for the needed conversions, then checks the resulting row format
 * and hands it to the caller. The conversions are chosen from the file's own format and take
 * effect at png_read_update_info, so they must all be set before it.
 */
#include "codecs/png/png_read_setup.h"

void ReadPngHeader(png_structp png, png_infop info, STPngMemorySource* source,
                   STPngReadLayout* layout) {
    png_set_read_fn(png, source, PngReadFromMemory);
    // No signature bytes were consumed beforehand, so libpng reads all 8 from the source itself.
    png_set_sig_bytes(png, 0);
    png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
    png_set_chunk_malloc_max(png, kPngMaxChunkBytes);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);

    if (depth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (depth < 8) png_set_expand(png);
    // Transparency becomes an alpha channel.
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_expand(png);
    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background) != 0 && background != nullptr) {
        png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    }
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma) != 0) png_set_gamma(png, 2.2, fileGamma);
    // The type is still the file's: grey pictures skip the swap, their three samples being equal.
    if ((colourType & PNG_COLOR_MASK_COLOR) != 0) png_set_bgr(png);
    // png_read_image needs the passes of an interlaced file turned on before the update.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Read again because the update has replaced the file's depth and colour type with the
    // converted ones.
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    // The jump leaves before the layout is filled in.
    if (depth != 8 || png_get_channels(png, info) != (alpha ? 4 : 3)) {
        png_error(png, "Unexpected PNG row layout");
    }
    layout->nWidth = static_cast<int32_t>(width);
    layout->nHeight = static_cast<int32_t>(height);
    layout->nRowBytes = png_get_rowbytes(png, info);
    layout->bAlpha = alpha;
}

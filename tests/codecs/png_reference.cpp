#include "png_reference.h"

#include <png.h>

#include <cstring>
#include <vector>

bool bReadPngReference(const std::string& path, STRendered& out) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Transparent references are composed over black, as a DIB without alpha shows them.
    png_color black = {0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.nWidth = static_cast<int32_t>(image.width);
    out.nHeight = static_cast<int32_t>(image.height);
    out.pixels.resize(size_t(out.nWidth) * out.nHeight);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        out.pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    }
    return true;
}

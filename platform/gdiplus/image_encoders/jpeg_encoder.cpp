// JPEG files through libjpeg-turbo at the caller's quality, with the image's property items
// written back as an EXIF block and its resolution in the JFIF header.
#include <cmath>
#include <cstdlib>

#include "platform/gdiplus/image_decoders/exif_properties.h"
#include "platform/gdiplus/image_decoders/jpeg_errors.h"
#include "platform/gdiplus/image_encoders/frame_encoders.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// libjpeg reports errors by a longjmp back to the setjmp here. The pixel rows and EXIF bytes are
// therefore built by the caller, leaving no vector in this function for a jump to skip over.
GpStatus Run(const FrameData& f, const EncodeInput& input, const std::vector<uint8_t>& exif,
             const std::vector<uint8_t>& rows, unsigned char*& buffer, unsigned long& size) {
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = QuietJpegErrors(errors);
    GpStatus status = Win32Error;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(f.width);
        info.image_height = static_cast<JDIMENSION>(f.height);
        info.input_components = 3;
        info.in_color_space = JCS_EXT_BGR;
        // Needs in_color_space set beforehand, and must precede the quality call because it
        // installs default tables of its own.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, input.quality, TRUE);
        // Unit 1 means dots per inch, which lets the resolution go in unconverted.
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(std::lround(input.dpiX));
        info.Y_density = static_cast<UINT16>(std::lround(input.dpiY));
        jpeg_start_compress(&info, TRUE);
        // Extra markers are accepted only between the start of compression and the first scanline.
        if (!exif.empty()) {
            jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(),
                              static_cast<unsigned int>(exif.size()));
        }
        const size_t rowBytes = static_cast<size_t>(f.width) * 3;
        while (info.next_scanline < info.image_height) {
            auto row = const_cast<JSAMPROW>(rows.data() + rowBytes * info.next_scanline);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        // Set after the last call that can jump, so a failure leaves Win32Error in place.
        status = Ok;
    }
    jpeg_destroy_compress(&info);
    return status;
}

}  // namespace

GpStatus EncodeJpeg(const EncodeInput& input, std::vector<uint8_t>& out) {
    const FrameData& f = input.pages.front();
    if (f.width > JPEG_MAX_DIMENSION || f.height > JPEG_MAX_DIMENSION) return ValueOverflow;
    std::vector<uint8_t> rows(static_cast<size_t>(f.width) * 3 * static_cast<size_t>(f.height));
    for (int y = 0; y < f.height; ++y) {
        uint8_t* row = rows.data() + static_cast<size_t>(y) * f.width * 3;
        for (int x = 0; x < f.width; ++x) {
            const ARGB c = FramePixel(f, x, y);
            // Blue first, to match JCS_EXT_BGR in Run. Alpha is dropped, not blended.
            row[3 * x] = BlueOf(c), row[3 * x + 1] = GreenOf(c), row[3 * x + 2] = RedOf(c);
        }
    }
    const std::vector<uint8_t> exif = BuildExifBlock(input.properties);
    // A segment's 16-bit length counts its own two bytes: 65535 - 2 = 65533.
    if (exif.size() > 65533) return ValueOverflow;  // one APP1 segment
    // Starting from null makes jpeg_mem_dest allocate the buffer with malloc, hence std::free
    // below once the bytes are copied.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const GpStatus status = Run(f, input, exif, rows, buffer, size);
    if (status == Ok) out.assign(buffer, buffer + size);
    std::free(buffer);
    return status;
}

}  // namespace qx::gdip

// JPEG files through libjpeg-turbo: colour as 24-bit, grey as an 8-bit grey palette, CMYK
// converted to colour; the EXIF block becomes property items.
#include <cstring>

#include "platform/gdiplus/image_decoders/exif_properties.h"
#include "platform/gdiplus/image_decoders/image_decoder.h"
#include "platform/gdiplus/image_decoders/jpeg_errors.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Decodes a JPEG held in memory into one frame and sets its flags, resolution and EXIF properties.
// DecodeJpeg owns the buffers and catches allocation failures; Run makes the libjpeg calls inside
// one setjmp region and passes the header's facts back in Result. An error in libjpeg jumps past
// destructors, which is why the vectors filled in that region belong to DecodeJpeg. The image is
// written only after Run has answered Ok.
struct Result {
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int densityUnit = 0, densityX = 0, densityY = 0;
    bool adobe = false;
};

// Only trivially destructible state between setjmp and the last libjpeg call.
GpStatus Run(ByteSpan data, Result& r, FrameData& frame, std::vector<uint8_t>& exif,
             std::vector<uint8_t>& scratch) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = QuietJpegErrors(errors);
    GpStatus status = OutOfMemory;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
        // Must come before the header is read, as libjpeg drops APP1 markers unless told to save
        // them. 0xFFFF is the longest length to keep, so no marker is cut short.
        jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&info, TRUE);
        // Takes the first APP1 marker that starts with the EXIF signature and has data after it;
        // other uses of APP1 are passed over. The six signature bytes stay at the front of the
        // copy.
        for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
            if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 &&
                std::memcmp(m->data, "Exif\0\0", 6) == 0 && exif.empty()) {
                exif.assign(m->data, m->data + m->data_length);
            }
        }
        r.space = info.jpeg_color_space;
        r.adobe = info.saw_Adobe_marker != 0;
        r.densityUnit = info.density_unit;
        r.densityX = info.X_density;
        r.densityY = info.Y_density;
        PixelFormat format = PixelFormat24bppRGB;
        if (info.jpeg_color_space == JCS_GRAYSCALE) {
            info.out_color_space = JCS_GRAYSCALE;
            format = PixelFormat8bppIndexed;
        } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
            // libjpeg turns YCCK into CMYK but not CMYK into RGB, so the loop below does that last
            // step itself.
            info.out_color_space = JCS_CMYK;
        } else {
            // Gives the bytes in blue, green, red order, the order of a 24-bit row, so scanlines
            // can be written straight into the frame.
            info.out_color_space = JCS_EXT_BGR;
        }
        // Fills in the output size without starting decompression, so an oversized picture is
        // refused by AllocateFrame first.
        jpeg_calc_output_dimensions(&info);
        status = AllocateFrame(info.output_width, info.output_height, format, frame);
        if (status == Ok) {
            jpeg_start_decompress(&info);
            r.width = static_cast<int>(info.output_width);
            r.height = static_cast<int>(info.output_height);
            r.components = info.output_components;
            const bool cmyk = info.out_color_space == JCS_CMYK;
            if (cmyk) scratch.resize(static_cast<size_t>(r.width) * 4);
            while (info.output_scanline < info.output_height) {
                uint8_t* row =
                    frame.pixels.data() + static_cast<size_t>(info.output_scanline) * frame.stride;
                // CMYK takes four bytes a pixel and the frame's row three, so those lines go
                // through scratch; other lines land in the row directly.
                JSAMPROW target = cmyk ? scratch.data() : row;
                jpeg_read_scanlines(&info, &target, 1);
                if (cmyk) {
                    // Adobe writes inverted CMYK; colour = K-scaled complement.
                    for (int x = 0; x < r.width; ++x) {
                        const uint8_t* p = scratch.data() + 4 * x;
                        int c = p[0], m = p[1], y = p[2], k = p[3];
                        // Without the Adobe marker the samples are ink amounts and are inverted
                        // here, so both kinds reach the product in the same form. Stored c = 200
                        // and k = 128 give red 200 * 128 / 255 = 100, as do plain inks of 55 and
                        // 127.
                        if (!r.adobe) {
                            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                        }
                        row[3 * x + 0] = static_cast<uint8_t>(y * k / 255);
                        row[3 * x + 1] = static_cast<uint8_t>(m * k / 255);
                        row[3 * x + 2] = static_cast<uint8_t>(c * k / 255);
                    }
                }
            }
            jpeg_finish_decompress(&info);
        }
    } else {
        // Set again because a local changed after setjmp has no dependable value once longjmp
        // returns.
        status = OutOfMemory;
    }
    jpeg_destroy_decompress(&info);
    return status;
}

}  // namespace

GpStatus DecodeJpeg(ByteSpan data, DecodedImage& image) {
    Result r;
    FrameData frame;
    std::vector<uint8_t> exif;
    std::vector<uint8_t> scratch;
    try {
        // A marker's data is shorter than 64 KiB, so the copy made in Run fits this reservation
        // and does not allocate between libjpeg calls.
        exif.reserve(0x10000);
        const GpStatus status = Run(data, r, frame, exif, scratch);
        if (status != Ok) return status;
        image.properties.clear();
        if (!exif.empty()) ReadExifProperties(exif, image.properties);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    if (frame.format == PixelFormat8bppIndexed) {
        frame.palette = GreyPalette(8);
        frame.paletteFlags = PaletteFlagsGrayScale;
    }
    image.frames.clear();
    image.frames.push_back(std::move(frame));
    image.rawFormat = ImageFormatJPEG;
    image.frameDimension = FrameDimensionPage;
    image.flags = ImageFlagsHasRealPixelSize |
                  (r.space == JCS_GRAYSCALE                     ? ImageFlagsColorSpaceGRAY
                   : r.space == JCS_CMYK || r.space == JCS_YCCK ? ImageFlagsColorSpaceCMYK
                                                                : ImageFlagsColorSpaceYCBCR);
    // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 per centimetre becomes 118 *
    // 2.54 = 299.72. With unit 0 the two densities give only an aspect ratio, so the resolution
    // stays as it was.
    if (r.densityX > 0 && r.densityY > 0 && (r.densityUnit == 1 || r.densityUnit == 2)) {
        const double k = r.densityUnit == 1 ? 1.0 : 2.54;
        image.dpiX = static_cast<REAL>(r.densityX * k);
        image.dpiY = static_cast<REAL>(r.densityY * k);
        image.flags |= ImageFlagsHasRealDPI;
    }
    return Ok;
}

}  // namespace qx::gdip

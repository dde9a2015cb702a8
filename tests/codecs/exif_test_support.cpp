/*
 * Builds the JPEGs the EXIF tests read and turns what comes back into short strings they can
 * compare. A layout function describes IFDs and blobs, the test calls Build on it for the TIFF
 * bytes, ImageWithExif wraps those in a JPEG and decodes it, and Tag reads one value through
 * Describe. The prefix Describe puts before a value is part of the expectation, so a tag answered
 * with the wrong type fails even when its number is right.
 */
#include "exif_test_support.h"

#include <cstdio>

#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "vm/vm_value.h"

std::string Describe(const CVMValue& value) {
    char text[64];
    switch (value.eGetType()) {
        case kVMUInt8:
        case kVMUInt16:
        case kVMInt32: {
            int32_t n = 0;
            value.nGetInteger(&n);
            const char* kind = value.eGetType() == kVMUInt8    ? "u8"
                               : value.eGetType() == kVMUInt16 ? "u16"
                                                               : "i32";
            return std::string(kind) + ":" + std::to_string(n);
        }
        case kVMUInt32: {
            uint32_t n = 0;
            value.nGetWord(&n);
            return "u32:" + std::to_string(n);
        }
        case kVMReal8: {
            double d = 0;
            value.nGetDouble(&d);
            // %g drops trailing zeros, so 72.0 reads double:72 and -5/2 reads double:-2.5.
            std::snprintf(text, sizeof(text), "double:%g", d);
            return text;
        }
        case kVMBuffer: {
            CXBlob blob;
            value.nGetBuffer(blob);
            std::string hex = "buffer:";
            for (int32_t i = 0; i < blob.nGetSize(); ++i) {
                std::snprintf(text, sizeof(text), "%02x", blob.pGetData()[i]);
                hex += text;
            }
            return hex;
        }
        case kVMFrameworkObject:
            return "object";
        default: {
            CXString s;
            // A value that can't be given as text shows its type number, which then appears in the
            // failed comparison.
            if (value.nGetUnicodeString(s) != 0) return "type " + std::to_string(value.eGetType());
            std::string out = "text:";
            for (const char16_t* c = s.pGetText(); *c != 0; ++c) {
                if (*c < 0x80) {
                    out.push_back(static_cast<char>(*c));
                } else {
                    // The degree sign U+00B0 becomes <b0>, which keeps the expected strings plain
                    // ASCII.
                    std::snprintf(text, sizeof(text), "<%x>", static_cast<unsigned>(*c));
                    out += text;
                }
            }
            return out;
        }
    }
}

std::string Tag(CImage& image, int32_t tag) {
    CVMValue value;
    if (!image.bGetTag(tag, &value)) return "absent";
    return Describe(value);
}

JpegPtr ImageWithExif(const std::vector<uint8_t>& tiff) {
    STJpegSpec spec;
    if (!tiff.empty()) spec.markers = {{0xE1, ExifPayload(tiff)}};
    JpegPtr image(new CCodecJpeg(nullptr));
    CMemorySource source(EncodeJpeg(spec), u"exif.jpg");
    // Null on a failed load, so callers assert the pointer before using it.
    if (!image->bLoadFromStream(source.pGet(), 1, nullptr)) return nullptr;
    return image;
}

STExifLayout LittleEndianLayout() {
    STExifLayout l;
    l.bBigEndian = false;
    STJpegSpec small;
    small.nWidth = 8;
    small.nHeight = 8;
    l.blobs.push_back(EncodeJpeg(small));
    const auto length = static_cast<uint32_t>(l.blobs[0].size());
    STExifIfdSpec ifd0;
    // An entry is tag, type, count and value bytes; a fifth number names the IFD it points to and
    // a sixth the blob. So 34665 leads to ifds[2], and 513, with -1 for no IFD, to blobs[0].
    ifd0.entries = {{271, 2, 6, Ascii("Maker")},
                    {274, 3, 2, l.U16({6, 9})},
                    {282, 5, 1, l.U32({72, 1})},
                    {34665, 4, 1, {}, 2}};
    ifd0.nNext = 1;
    STExifIfdSpec ifd1;
    ifd1.entries = {{259, 3, 1, l.U16({6})}, {513, 4, 1, {}, -1, 0}, {514, 4, 1, l.U32({length})}};
    STExifIfdSpec exif;
    // Count 20 is 19 characters and the terminator. The -5 keeps its two's complement bits,
    // 0xFFFFFFFB, which type 10 reads as signed.
    exif.entries = {{36867, 2, 20, Ascii("2020:01:02 03:04:05")},
                    {37377, 10, 1, l.U32({static_cast<uint32_t>(-5), 2})},
                    {37500, 7, 3, {1, 2, 3}},
                    {42016, 1, 1, {7}}};
    l.ifds = {ifd0, ifd1, exif};
    return l;
}

STExifLayout BigEndianGpsLayout() {
    STExifLayout l;
    l.bBigEndian = true;
    STExifIfdSpec ifd0;
    ifd0.entries = {{271, 2, 2, Ascii("M")}, {34853, 4, 1, {}, 1}};
    STExifIfdSpec gps;
    // Degrees, minutes and seconds are three fractions: 2910/100 gives 29.1 seconds and 5/2 gives
    // 2.5.
    gps.entries = {{1, 2, 2, Ascii("N")},
                   {2, 5, 3, l.U32({35, 1, 39, 1, 2910, 100})},
                   {4, 5, 3, l.U32({139, 1, 41, 1, 5, 2})},
                   {6, 5, 1, l.U32({100, 1})}};
    l.ifds = {ifd0, gps};
    return l;
}

// CCodecJpeg: the codec class of JPEG files (JFIF and EXIF) (type 2), decoded with libjpeg into
// 8-bit grey rows with a 256-grey table or 24-bit B, G, R rows; the file's COM and APPn segments
// stay with the image (the EXIF APP1 as its EXIF segment). CMYK and YCCK pictures are refused.
#pragma once

#include "image/dib_image.h"
#include "platform/win32/gdi_types.h"

class CXDataSource;
class CXString;

class CCodecJpeg final : public CDibImage {
public:
    explicit CCodecJpeg(CImageLibrary* owner) : CDibImage(owner) {}

    // The source kind is not used; failures are plain false (the library reports the load).
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    int32_t nGetFormatNameId() override { return 1081; }
    int32_t nGetTypeId() override { return 2; }
    // The size and the segments, no pixels.
    bool bLoadInfo(CStreamHolder* stream, int32_t kind, CXError* error) override;
    // source: a packed DIB (HGLOBAL); options: the file name (LPCWSTR); extra: the quality.
    // Written with this image's segments and a new EXIF thumbnail when its EXIF has one.
    bool bSaveFromDib(void* source, void* options, void* extra, CXError* error) override;
    // target: the CXDataSource the image came from; options: the file name written (LPCWSTR,
    // null or empty: the source's file). The coded picture is copied without recompression,
    // with this image's EXIF in place of the file's APP1 segments.
    bool bSaveWithMetadata(void* target, void* options, CXError* error) override;

    bool bDecode(CStreamHolder* stream, bool headerOnly);
    // Size, bits per pixel and the info text without decoding; the stream is rewound.
    static bool bGetInfo(CStreamHolder* stream, CXError* error, SIZE* size, int32_t* bits,
                         CXString& text);
    // The signature test: reads the first bytes and leaves the stream at its start.
    static bool bMatchStream(CStreamHolder* stream);
    // The lossless copy of a JPEG stream with this image's EXIF.
    bool bRewriteWithSegments(CStreamHolder* source, CStreamHolder* target, CXError* error);
};

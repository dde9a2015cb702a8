// CCodecBmp: the codec of Windows and OS/2 bitmap files and of packed DIBs (a header and its
// pixels, as on the clipboard and in bitmap resources), type 1. The decoded header stays close
// to the file's (only the OS/2 core header and the 36-byte header become 40-byte headers); RLE
// pixels are expanded to plain rows. Sizes, offsets and counts from the file are checked
// against the data before anything is allocated; a refused file leaves no pixels.
#pragma once

#include <cstdint>

#include "image/dib_image.h"

class CXString;

class CCodecBmp : public CDibImage {
public:
    explicit CCodecBmp(CImageLibrary* owner) : CDibImage(owner) {}

    // Kind 3 reads a packed DIB, every other kind a file.
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;

    // False for kind 3; "BM" first found within the first 218 bytes must be followed, 14 bytes
    // further, by a header size of 12, 36, 40, 108 or 124.
    static bool bMatchStream(CStreamHolder* stream, int32_t kind);
    // Size, bit count and information text from the headers, without decoding.
    static bool bGetInfo(CStreamHolder* stream, int32_t kind, CXError* error, SIZE* size,
                         int32_t* bits, CXString* text);

    // RLE data expanded into the data block's rows.
    bool bExpandRle8(const uint8_t* data, uint64_t length);
    bool bExpandRle4(const uint8_t* data, uint64_t length);

protected:
    // A file whose "BM" header starts at the stream's position (with searchHeader, anywhere in
    // its first 214 bytes); its pixel offset counts from the "BM" header, or with arrayBase
    // from the start of the stream (the bitmap array that holds it).
    bool bLoadFile(CStreamHolder* stream, CXError* error, bool searchHeader, bool arrayBase);

private:
    // The pixel bytes: in memory, or next in a stream (read straight into the rows).
    struct STPixelSource {
        const uint8_t* pBytes = nullptr;
        CStreamHolder* pStream = nullptr;
        CXError* pError = nullptr;
        uint64_t nBytes = 0;
    };

    bool bLoadPackedDib(CStreamHolder* stream, CXError* error);
    // Header from `head` (the info header first, `headSize` bytes, which hold everything up to
    // the pixels when there is that much); the pixels start at `pixelStart` (for packed DIBs:
    // after the header and its table) and come from `source`.
    bool bDecode(const uint8_t* head, uint64_t headSize, uint64_t pixelStart,
                 const STPixelSource& source);
    static bool bReadRows(const STPixelSource& source, uint8_t* rows, uint64_t rowBytes);
};

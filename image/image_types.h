// The vocabulary that images, the image library and the codecs share: image type ids and the
// kinds of source a stream of image bytes comes from.
#pragma once

#include <cstdint>

// Image type ids (0: unknown). Type 102 has no codec: PDF documents are drawn by pictures.
enum EImageType : int32_t {
    kImageTypeUnknown = 0,
    kImageTypeBmp = 1,
    kImageTypeJpeg = 2,
    kImageTypeGif = 3,
    kImageTypePhotoCd = 4,
    kImageTypePsd = 5,
    kImageTypeTga = 6,
    kImageTypeTiff = 7,
    kImageTypePng = 8,
    kImageTypeIco = 9,
    kImageTypeEmf = 10,
    kImageTypeWmf = 11,
    kImageTypeAnimatedCursor = 12,
    kImageTypeCursor = 13,
    kImageTypeBitmapArray = 14,
    kImageTypePcx = 15,
    kImageTypeIbmIcon = 16,
    kImageTypeSwf = 17,
    kImageTypeWebp = 18,
    kImageTypePdf = 102,
};

// Where a stream's bytes come from (the second argument of detection and decoding).
enum ESourceKind : int32_t {
    kSourceFile = 1,         // the stream carries the file's name
    kSourceVMDataBlock = 2,  // no usable name
    kSourcePackedDib = 3,    // a header and its pixels without a file header
    kSourceNamedMemory = 4,  // the name carries the extension
};

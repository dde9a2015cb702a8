// The ICO writer: several images in one icon file, each a DIB with its 1-bit AND mask or a
// whole PNG file, depths converted to 1, 4, 8 or 24 bits on the way.
//
// The whole file is built in memory and written with one checked write, so a failed save
// leaves nothing on the stream.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/gdi_types.h"

class CImageLibrary;
class CStreamHolder;
class IImageFacade;

// One caller-owned record per image. The first record's version fixes the distance between
// records: below 2 up to the PNG flag, 2 up to the target bits, 3 or more the whole record.
struct STIconImageRecord {
    int32_t nVersion;
    IImageFacade* pImage;
    int32_t bMask;  // AND mask from the transparent colour; for PNG entries the tRNS flag
    COLORREF transparentColour;
    int32_t bPng;             // store the image as a PNG file
    int32_t nTargetBits;      // version >= 2: 1, 4, 8 or 24; other values keep the depth
    const RGBQUAD* pPalette;  // version >= 3: the table of a reduction, or null
};

// The bytes between two records of the given version.
size_t nIconRecordStride(int32_t version);

// Writes the icon from the stream's position. False, with nothing written, for: no stream or
// records, a count outside 1..65535, an image that is not a raster image, a side above 256 or
// below 1, a DIB that does not validate, or a failed write. Records without an image and PNG
// entries that fail to encode are left out of the file; when none is left, false.
bool bWriteIcon(CImageLibrary* library, const void* records, int32_t count, CStreamHolder* stream);

// The DIB entry of one image: the header with its height doubled and the icon's width, the
// colour table, the XOR rows and the AND rows. `dib` is the image's packed DIB (null for an
// image without raster data, which is rendered at the target depth or 24 bits). False when
// the image cannot be rendered or converted.
bool bBuildIconDib(const uint8_t* dib, uint64_t dibBytes, int32_t iconWidth, int32_t iconHeight,
                   const STIconImageRecord& record, IImageFacade* image, std::vector<uint8_t>* out);

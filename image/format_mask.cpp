/*
 * Translates an image type id into its bit in the enabled-format mask, without reading any state.
 */
#include "image/format_mask.h"

#include "image/image_types.h"

uint32_t CFormatMask::nBitOfType(int32_t typeId) {
    switch (typeId) {
        case kImageTypePhotoCd:
            return kPhotoCd;
        case kImageTypePsd:
            return kPsd;
        case kImageTypeTga:
            return kTga;
        case kImageTypeTiff:
            return kTiff;
        case kImageTypePng:
            return kPng;
        case kImageTypeIco:
            return kIco;
        case kImageTypeEmf:
            return kEmf;
        case kImageTypeWmf:
            return kWmf;
        // Both types share one bit, so clearing it disables them together.
        case kImageTypeCursor:
        case kImageTypeBitmapArray:
            return kCursorAndBitmapArray;
        case kImageTypePcx:
            return kPcx;
        case kImageTypeIbmIcon:
            return kIbmIcon;
        case kImageTypeSwf:
            return kSwf;
        case kImageTypeWebp:
            return kWebp;
        default:
            // With no bits asked for, bIsSet(0) is true, so these types pass whatever has been
            // cleared.
            return 0;
    }
}

/*
 * Turns save options into a codec id and one parameter word. The word is either a plain number or
 * the address of a record inside the caller's storage, so it stays valid only as long as that
 * storage does.
 */
#include "image/pictures/codec_save_params.h"

#include "image/pictures/save_options.h"

namespace {

intptr_t nAddressOf(const void* record) {
    return reinterpret_cast<intptr_t>(record);
}

}  // namespace

intptr_t pCodecParamsFromSaveOptions(const CImageDrawParams* options, int32_t* codec,
                                     STCodecParams* storage) {
    if (options == nullptr || codec == nullptr || storage == nullptr) return 0;
    const int32_t value = nGetSaveValue(*options);
    switch (nGetSaveFormat(*options)) {
        case kSaveFormatBmp:
            *codec = kSaveCodecBmp;
            return value;
        case kSaveFormatPng:
            storage->png = {1, options->nTransparentColourSet != 0 ? 1 : 0,
                            options->transparentColour.nValue, bGetSaveAlpha(*options) ? 1 : 0};
            *codec = kSaveCodecPng;
            return nAddressOf(&storage->png);
        case kSaveFormatJpeg:
            storage->jpeg = STJpegSaveOptions{};
            // Only -1 is replaced, by 80; a value of 0 stays 0.
            storage->jpeg.nQuality = value == -1 ? kDefaultJpegQuality : value;
            storage->jpeg.nFlags = nGetSaveJpegFlags(*options);
            *codec = kSaveCodecJpeg;
            return nAddressOf(&storage->jpeg);
        case kSaveFormatGif:
            // The savers read codec 3's word as the colour count itself.
            if (options->nTransparentColourSet == 0) {
                *codec = kSaveCodecGif;
                return value;
            }
            // The colour here is fixed at 0xFF00FF; the options' own transparent colour goes only
            // into the PNG record.
            storage->gif = {value, 0xFF00FF};
            *codec = kSaveCodecGifTransparent;
            return nAddressOf(&storage->gif);
        // *codec is untouched here, so an answer of 0 alone doesn't tell this case from a BMP
        // value of 0.
        default:
            return 0;
    }
}

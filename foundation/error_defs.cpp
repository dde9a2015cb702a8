/*
 * Holds the rows that tie each drawing and image-library error number to its message id and level,
 * plus the comparison for such numbers.
 */
#include "foundation/error_defs.h"

#include "foundation/drawing_errors.h"
#include "foundation/image_library_errors.h"

// The declared size must match the rows: a spare slot would be zero-filled, and an extra row does
// not compile.
const STErrorDef gstErrorDef[kErrorDefCount] = {
    {kDrawErrorInternal, 6140, 0, 2},         {kDrawErrorImageNotLoaded, 4663, 0, 2},
    {kDrawErrorNoImage, 6957, 0, 0x10001},    {kDrawErrorLoadFailed, 6958, 0, 2},
    {kDrawErrorNotCropped, 6959, 0, 2},       {kDrawErrorPointArrayShape, 5393, 0, 3},
    {kDrawErrorNoMemory, 922, 0, 3},          {kDrawErrorPointCount, 1024, 0, 3},
    {kDrawErrorArgumentType, 1052, 0, 3},     {kDrawErrorNoSuchValue, 7175, 0, 3},
    {kDrawErrorFileNotOpened, 8274, 0, 2},    {kDrawErrorSurfaceNotMade, 8874, 0, 2},
    {kDrawErrorNotRotated, 9970, 0, 2},       {kImageErrorCodec, 1867, 0, 2},
    {kImageErrorProcessing, 2283, 0, 2},      {kImageErrorTagNotRead, 4607, 0, 2},
    {kImageErrorTagsNotSaved, 4837, 0, 3},    {kImageErrorNotSupported, 4838, 0, 3},
    {kImageErrorTagsNotSavedFor, 4849, 0, 3}, {kImageErrorTagNotWritten, 4881, 0, 2},
};

// The unsigned difference is read as signed, so 610000 against 610002 gives -2. The sign is right
// while the numbers lie less than 2^31 apart.
int32_t nCompareErrorDefId(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

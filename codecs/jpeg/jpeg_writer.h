// Compressing a packed DIB into JPEG: quality, optional pixel density, progressive or grey
// coding and, with a source image and a library, that image's segments with a fresh EXIF
// thumbnail. 1-, 8- and 24-bit DIBs are coded as they are (the indices of 1 and 8 bits as grey
// levels); other depths are converted to 24 bits first.
#pragma once

#include <cstdint>

#include "draw/codec_save_options.h"
#include "platform/win32/types.h"

class CImageLibrary;
class CStreamHolder;
class CXError;

// Onto the stream from its position. A library error (a failed write among them) reports
// 250001 at level 3 into `error`; a DIB whose header does not fit its block answers false.
bool bWriteDibAsJpeg(HGLOBAL dib, CStreamHolder* stream, const STJpegSaveOptions* options,
                     CImageLibrary* library, CXError* error);
// The default record with the quality, no metadata.
bool bWriteDibAsJpegQuality(HGLOBAL dib, CStreamHolder* stream, int32_t quality);
// Into a file written under a temporary name and renamed once complete: a failed save leaves
// no file. An open failure copies the stream's error at level 2.
bool bSaveDibAsJpegFile(HGLOBAL dib, LPCWSTR name, const STJpegSaveOptions* options, CXError* error,
                        CImageLibrary* library);

// The image-library manager's savers: packed DIBs, bitmaps and drawable images written out
// through a codec id (ESaveCodec) and its option word, to files, streams, byte blocks and VM
// data blocks. The manager's slots forward here.
//
// Built codecs: 1 BMP, 10 BMP into a stream, 8 PNG, 2 JPEG with a quality, 101 JPEG with an
// options record. GIF (3, 100) has no writer in this build: it answers false and writes
// nothing, like an unknown codec.
//
// Files are written to a temporary file in the target's folder and renamed over the target on
// success, so a failed save leaves an existing file as it was and leaves no temporary file.
// Without an error object, reports go to a local one.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

class CImageLibrary;
class CMemBlock;
class CStreamHolder;
class CXError;
class IDataContainer;
class IImageFacade;
struct CImagePixelView;

// The default background of the drawable savers (white) and the module's key colour.
inline constexpr COLORREF kSaveWhite = 0xFFFFFF;
inline constexpr COLORREF kSaveKeyColour = 0xFF00FF;

// A packed DIB (global block) to a file: 1 the BMP file writer with the options as BMP kind;
// 8 the PNG writer (options: STPngSaveOptions* or 0); 2 and 101 the JPEG writer (the quality,
// or STJpegSaveOptions*), with `library` making EXIF thumbnails. A file that cannot be created
// copies the stream's error into `error` at level 2.
bool bSaveDibToFile(CImageLibrary* library, HGLOBAL dib, LPCWSTR path, int32_t codec,
                    intptr_t options, CXError* error);
// The same on an open stream, written from its position: 1 and 10 BMP, 8 PNG, 2 and 101 JPEG.
bool bSaveDibToStream(CImageLibrary* library, HGLOBAL dib, CStreamHolder* stream, int32_t codec,
                      intptr_t options, CXError* error);

// A bitmap becomes a packed DIB whose depth follows the codec (BMP: the options value; PNG: 32
// bits when the options ask for alpha and the source has it, else 24), then is saved as above.
bool bSaveBitmapToFile(CImageLibrary* library, HBITMAP bitmap, LPCWSTR path, int32_t codec,
                       intptr_t options, CXError* error);
bool bSaveBitmapToStream(CImageLibrary* library, HBITMAP bitmap, CStreamHolder* stream,
                         int32_t codec, intptr_t options, CXError* error);

// A drawable image rendered on `background` (codec 8 options with their transparent-colour
// flag replace it) into a 24-bit bitmap of its clip rectangle, then saved as above. A PNG image
// saved as PNG is written from its own pixels and alpha, without rendering.
bool bSaveDrawableToFile(CImageLibrary* library, IImageFacade* drawable, LPCWSTR path,
                         int32_t codec, intptr_t options, CXError* error, COLORREF background);
bool bSaveDrawableToFileWhite(CImageLibrary* library, IImageFacade* drawable, LPCWSTR path,
                              int32_t codec, intptr_t options, CXError* error);
bool bSaveDrawableToStream(CImageLibrary* library, IImageFacade* drawable, CStreamHolder* stream,
                           int32_t codec, intptr_t options, CXError* error, COLORREF background);
bool bSaveDrawableToStreamDefault(CImageLibrary* library, IImageFacade* drawable,
                                  CStreamHolder* stream, int32_t codec, intptr_t options,
                                  CXError* error);
// bSaveDrawableToStreamDefault into a memory stream whose bytes become `out` on success.
bool bSaveDrawableToBuffer(CImageLibrary* library, IImageFacade* drawable, int32_t codec,
                           intptr_t options, CMemBlock* out, CXError* error);

// Codec 8 only: bottom-up rows of 3 bytes a pixel (4 with `alpha`), padded to 4 bytes.
bool bSaveRowsAsPng(CImageLibrary* library, CStreamHolder* stream, int32_t codec,
                    const uint8_t* bits, int32_t width, int32_t height, bool alpha);
// Codec 8 only: a raw 24- or 32-bit pixel buffer; `ignored` is not read.
bool bSavePixelsAsPng(CImageLibrary* library, const CImagePixelView* pixels, CStreamHolder* stream,
                      int32_t codec, intptr_t ignored, CXError* error);

// The bitmap as a 24-bit BMP file image written as the whole block of the container named by
// the two names.
bool bSaveBitmapToDataBlock(CImageLibrary* library, HBITMAP bitmap, IDataContainer* container,
                            LPCWSTR name1, LPCWSTR name2, CXError* error);

// The icon writer (icon_writer.h) on STIconImageRecord records; `ignored` is not read.
bool bSaveIcon(CImageLibrary* library, const void* records, int32_t count, CStreamHolder* stream,
               intptr_t ignored);

// The manager's saving slots: each hands its arguments to the savers with this manager.
#include "image/library/image_library.h"
#include "image/library/image_saving.h"

// Passes save requests for DIBs, bitmaps, drawables, icons and raw pixels on to free functions,
// whose result comes back unchanged. The leading :: is needed because inside a member function the
// bare name finds the member and hides the free function. Nothing is checked or kept here: null
// bitmaps, null paths and codecs without a writer are turned down by the functions called.
bool CImageLibrary::bSaveDibToFile(HGLOBAL dib, LPCWSTR path, int32_t codec, intptr_t options,
                                   CXError* error) {
    return ::bSaveDibToFile(this, dib, path, codec, options, error);
}

bool CImageLibrary::bSaveBitmapToFile(HBITMAP bitmap, LPCWSTR path, int32_t codec, intptr_t options,
                                      CXError* error) {
    return ::bSaveBitmapToFile(this, bitmap, path, codec, options, error);
}

// The background is fixed to kSaveWhite, but PNG options with a transparent colour replace it, and
// a PNG image saved as PNG keeps its own pixels when they can be packed.
bool CImageLibrary::bSaveDrawableToFileWhite(IImageFacade* drawable, LPCWSTR path, int32_t codec,
                                             intptr_t options, CXError* error) {
    return ::bSaveDrawableToFileWhite(this, drawable, path, codec, options, error);
}

bool CImageLibrary::bSaveDibToStream(HGLOBAL dib, CStreamHolder* stream, int32_t codec,
                                     intptr_t options, CXError* error) {
    return ::bSaveDibToStream(this, dib, stream, codec, options, error);
}

bool CImageLibrary::bSaveDrawableToStreamDefault(IImageFacade* drawable, CStreamHolder* stream,
                                                 int32_t codec, intptr_t options, CXError* error) {
    return ::bSaveDrawableToStreamDefault(this, drawable, stream, codec, options, error);
}

bool CImageLibrary::bSaveDrawableToFile(IImageFacade* drawable, LPCWSTR path, int32_t codec,
                                        intptr_t options, CXError* error, COLORREF background) {
    return ::bSaveDrawableToFile(this, drawable, path, codec, options, error, background);
}

bool CImageLibrary::bSaveIcon(const void* records, int32_t count, CStreamHolder* stream,
                              intptr_t ignored) {
    return ::bSaveIcon(this, records, count, stream, ignored);
}

bool CImageLibrary::bSaveDrawableToStream(IImageFacade* drawable, CStreamHolder* stream,
                                          int32_t codec, intptr_t options, CXError* error,
                                          COLORREF background) {
    return ::bSaveDrawableToStream(this, drawable, stream, codec, options, error, background);
}

// For the BMP codecs the options value is also the depth the bitmap is converted at; for PNG that
// depth is 32 only when the options ask for alpha and say the source has it, otherwise 24.
bool CImageLibrary::bSaveBitmapToStream(HBITMAP bitmap, CStreamHolder* stream, int32_t codec,
                                        intptr_t options, CXError* error) {
    return ::bSaveBitmapToStream(this, bitmap, stream, codec, options, error);
}

// The bitmap is converted at 24 bits, built into a BMP file in memory and written in one call; a
// short write counts as failure.
bool CImageLibrary::bSaveBitmapToDataBlock(HBITMAP bitmap, IDataContainer* container, LPCWSTR name1,
                                           LPCWSTR name2, CXError* error) {
    return ::bSaveBitmapToDataBlock(this, bitmap, container, name1, name2, error);
}

// The output block is assigned only after the encoding has succeeded, and a result above INT32_MAX
// bytes fails.
bool CImageLibrary::bSaveDrawableToBuffer(IImageFacade* drawable, int32_t codec, intptr_t options,
                                          CMemBlock* out, CXError* error) {
    return ::bSaveDrawableToBuffer(this, drawable, codec, options, out, error);
}

bool CImageLibrary::bSaveRowsAsPng(CStreamHolder* stream, int32_t codec, const uint8_t* bits,
                                   int32_t width, int32_t height, bool alpha) {
    return ::bSaveRowsAsPng(this, stream, codec, bits, width, height, alpha);
}

bool CImageLibrary::bSavePixelsAsPng(const CImagePixelView* pixels, CStreamHolder* stream,
                                     int32_t codec, intptr_t ignored, CXError* error) {
    return ::bSavePixelsAsPng(this, pixels, stream, codec, ignored, error);
}

// The GDI+ flat interface of the stand-in: start-up, images and bitmaps, graphics, pens,
// brushes, matrices, paths, regions and drawing. Every call answers a GpStatus; what the
// stand-in does not do answers NotImplemented.
#pragma once

#include "platform/com/stream.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_types.h"
#include "platform/win32/logfont.h"

typedef MatrixOrder GpMatrixOrder;
typedef CoordinateSpace GpCoordinateSpace;
typedef FlushIntention GpFlushIntention;

// Supplies the export marker, the GpStatus result and the WINAPI calling convention in one token,
// so the declarations below agree on all three. On 32-bit x86 a definition with another convention
// would unbalance the stack.
#define QX_GDIP QX_PLATFORM_API GpStatus WINAPI

// ---- Start-up ----
QX_PLATFORM_API Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                             GdiplusStartupOutput* output);
// Takes the token that GdiplusStartup stored. GDI+ objects must be released before this call,
// because deleting them afterwards reaches into a library that is already down. It returns
// nothing, so it is spelled out without QX_GDIP.
QX_PLATFORM_API void WINAPI GdiplusShutdown(ULONG_PTR token);

// ---- Images and bitmaps ----
QX_GDIP GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                  BYTE* scan0, GpBitmap** bitmap);
// GDI+ requires that hbm is not selected into a device context at this point. The palette matters
// only for palette-based bitmaps.
QX_GDIP GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE hpal, GpBitmap** bitmap);
// info covers the header and any colour table, while data points at the pixel rows separately; a
// packed DIB therefore needs its pixel offset worked out first.
QX_GDIP GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, void* data, GpBitmap** bitmap);
// An HBITMAP has no GDI+ transparency of its own, so background is the colour that transparent
// areas are blended onto. The caller owns the resulting handle and frees it with DeleteObject.
QX_GDIP GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background);
// Exposes the pixels of rect in the requested format through data. Step between rows with the
// stride in data and not with width times pixel size: rows are padded, so 5 pixels at 24 bits use
// 15 bytes but take 16. The stride may also be negative for bottom-up rows.
QX_GDIP GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format,
                           BitmapData* data);
// Ends the lock with the same BitmapData that GdipBitmapLockBits filled. Changes made to a
// converted or caller-supplied buffer reach the bitmap only here, so leaving this out can lose
// them.
QX_GDIP GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
QX_GDIP GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* colour);
QX_GDIP GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB colour);
// Changes the recorded DPI, not the pixel count. It still alters the drawn size in GdipDrawImage,
// which works from physical dimensions.
QX_GDIP GdipBitmapSetResolution(GpBitmap* bitmap, REAL dpiX, REAL dpiY);
QX_GDIP GdipGetImageHorizontalResolution(GpImage* image, REAL* dpi);
QX_GDIP GdipGetImageVerticalResolution(GpImage* image, REAL* dpi);
QX_GDIP GdipGetImageWidth(GpImage* image, UINT* width);
QX_GDIP GdipGetImageHeight(GpImage* image, UINT* height);
QX_GDIP GdipGetImageDimension(GpImage* image, REAL* width, REAL* height);
// The rectangle means nothing without unit, so read both.
QX_GDIP GdipGetImageBounds(GpImage* image, GpRectF* bounds, GpUnit* unit);
QX_GDIP GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
QX_GDIP GdipGetImageType(GpImage* image, ImageType* type);
// The size is in bytes, not entries. A palette of 256 colours takes 8 bytes of flags and count
// plus 256 * 4 bytes of ARGB, which makes 1032.
QX_GDIP GdipGetImagePaletteSize(GpImage* image, INT* size);
// Pass the byte size obtained from GdipGetImagePaletteSize for a buffer of at least that length.
QX_GDIP GdipGetImagePalette(GpImage* image, ColorPalette* palette, INT size);
QX_GDIP GdipSetImagePalette(GpImage* image, const ColorPalette* palette);
QX_GDIP GdipCloneImage(GpImage* image, GpImage** clone);
// Copies part of a bitmap and can change its pixel format on the way. The area has to lie within
// the source. Note that the source comes after the geometry and format in the argument order.
QX_GDIP GdipCloneBitmapArea(REAL x, REAL y, REAL width, REAL height, PixelFormat format,
                            GpBitmap* source, GpBitmap** clone);
QX_GDIP GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format,
                             GpBitmap* source, GpBitmap** clone);
// Releases bitmaps as well as general images; there is no separate call for GpBitmap. A clone is
// an object of its own and needs its own dispose.
QX_GDIP GdipDisposeImage(GpImage* image);

// ---- Loading images ----
// Only raster formats (BMP, PNG, JPEG, GIF, TIFF, ICO); anything else is UnknownImageFormat.
// A loaded image holds its own reference on the stream until it is disposed.
QX_GDIP GdipLoadImageFromStream(IStream* stream, GpImage** image);
QX_GDIP GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
QX_GDIP GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
QX_GDIP GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
// The name can be a string or an integer id wrapped by MAKEINTRESOURCE, looked up in the module
// given by instance.
QX_GDIP GdipCreateBitmapFromResource(HINSTANCE instance, const WCHAR* name, GpBitmap** bitmap);

// ---- Image queries and frames ----
QX_GDIP GdipGetImageRawFormat(GpImage* image, GUID* format);
// The result is a combination of ImageFlags bits, so test single bits and do not compare the whole
// value.
QX_GDIP GdipGetImageFlags(GpImage* image, UINT* flags);
// First step in walking frames: take this count, fetch the dimension GUIDs into an array of that
// length, ask for the frame count of one dimension, then select frames by index. An animated GIF
// uses FrameDimensionTime, a multi-page TIFF FrameDimensionPage.
QX_GDIP GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
QX_GDIP GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensions, UINT count);
QX_GDIP GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count);
// The index is zero-based, so three frames accept 0 to 2. The selection is state on the image:
// later pixel access and drawing use the chosen frame, and sizes may differ from page to page.
QX_GDIP GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index);

// ---- Conversions ----
QX_GDIP GdipBitmapConvertFormat(GpBitmap* bitmap, PixelFormat format, DitherType dither,
                                PaletteType paletteType, ColorPalette* palette,
                                REAL alphaThreshold);
// Works on the image itself, not on a copy. Quarter turns exchange the dimensions, so 300 x 200
// becomes 200 x 300 and any width or height read earlier is out of date.
QX_GDIP GdipImageRotateFlip(GpImage* image, RotateFlipType type);

// ---- Encoders and saving ----
QX_GDIP GdipGetImageEncodersSize(UINT* count, UINT* size);
// Pass back both numbers from GdipGetImageEncodersSize. The size in bytes exceeds count *
// sizeof(ImageCodecInfo), because the strings and signatures that the records point to share the
// buffer; it must stay allocated while those pointers are in use.
QX_GDIP GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
// Pick the encoder by matching MimeType, for instance image/png, in the encoder list and pass that
// entry's Clsid. GDI+ does not allow saving over the file the image was loaded from while that
// image is alive.
QX_GDIP GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                            const EncoderParameters* parameters);
QX_GDIP GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                              const EncoderParameters* parameters);
// Appends the image's currently selected frame to a multi-frame save. The sequence is a normal
// save with EncoderSaveFlag set to MultiFrame, one add per further page with FrameDimensionPage,
// and a last call with Flush to close the file.
QX_GDIP GdipSaveAdd(GpImage* image, const EncoderParameters* parameters);
// Appends a different image to the save that was started on image, so the first argument remains
// the one originally saved and newImage supplies the page.
QX_GDIP GdipSaveAddImage(GpImage* image, GpImage* newImage, const EncoderParameters* parameters);

// ---- Property items ----
QX_GDIP GdipGetPropertyCount(GpImage* image, UINT* count);
QX_GDIP GdipGetPropertyIdList(GpImage* image, UINT count, PROPID* list);
// Gives the bytes for the PropertyItem record together with its value. With 8-byte pointers the
// record takes 24 bytes, so an item holding one Rational needs 24 + 8 = 32.
QX_GDIP GdipGetPropertyItemSize(GpImage* image, PROPID id, UINT* size);
// The value pointer of the filled record points into the same buffer. Copying only the record, or
// freeing the buffer early, leaves that pointer dangling.
QX_GDIP GdipGetPropertyItem(GpImage* image, PROPID id, UINT size, PropertyItem* item);
QX_GDIP GdipGetPropertySize(GpImage* image, UINT* totalSize, UINT* count);
// Expects totalSize and count as given by GdipGetPropertySize. Setting or removing an item in
// between makes them stale, so query again after a change.
QX_GDIP GdipGetAllPropertyItems(GpImage* image, UINT totalSize, UINT count, PropertyItem* items);
QX_GDIP GdipSetPropertyItem(GpImage* image, const PropertyItem* item);
QX_GDIP GdipRemovePropertyItem(GpImage* image, PROPID id);

// ---- Graphics ----
QX_GDIP GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
QX_GDIP GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
// Delete a graphics made from an HDC before that HDC is released, and one made from an image
// before the image is disposed.
QX_GDIP GdipDeleteGraphics(GpGraphics* graphics);
// Lends out a device context for plain GDI calls. Until GdipReleaseDC hands it back, GDI+ refuses
// other work on this graphics as busy, so the two calls must be paired on error paths too.
QX_GDIP GdipGetDC(GpGraphics* graphics, HDC* dc);
QX_GDIP GdipReleaseDC(GpGraphics* graphics, HDC dc);
// The intention chooses between merely starting the pending drawing and waiting for it. Waiting
// matters before GDI or direct pixel access touches the same surface.
QX_GDIP GdipFlush(GpGraphics* graphics, GpFlushIntention intention);
// The page unit and page scale form the step from page to device coordinates, applied after the
// world transform. With UnitPoint at 96 DPI, 72 units span 96 pixels; a page scale of 2 makes that
// 192.
QX_GDIP GdipSetPageUnit(GpGraphics* graphics, GpUnit unit);
QX_GDIP GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit);
QX_GDIP GdipSetPageScale(GpGraphics* graphics, REAL scale);
QX_GDIP GdipGetPageScale(GpGraphics* graphics, REAL* scale);
QX_GDIP GdipGetDpiX(GpGraphics* graphics, REAL* dpi);
QX_GDIP GdipGetDpiY(GpGraphics* graphics, REAL* dpi);
QX_GDIP GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
QX_GDIP GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode);
QX_GDIP GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
QX_GDIP GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* mode);
// Decides whether source pixels are blended with the surface or replace it, alpha included.
// Replacing is what writes transparent pixels into a bitmap, since blending a fully transparent
// colour changes nothing.
QX_GDIP GdipSetCompositingMode(GpGraphics* graphics, CompositingMode mode);
QX_GDIP GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* mode);
QX_GDIP GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality quality);
QX_GDIP GdipGetCompositingQuality(GpGraphics* graphics, CompositingQuality* quality);
QX_GDIP GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
QX_GDIP GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode);
QX_GDIP GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
QX_GDIP GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* hint);
QX_GDIP GdipSetTextContrast(GpGraphics* graphics, UINT contrast);
QX_GDIP GdipGetTextContrast(GpGraphics* graphics, UINT* contrast);
// Sets the point from which hatch patterns and dithering are laid out. Moving it with scrolled
// content keeps the pattern continuous across separately painted areas.
QX_GDIP GdipSetRenderingOrigin(GpGraphics* graphics, INT x, INT y);
QX_GDIP GdipGetRenderingOrigin(GpGraphics* graphics, INT* x, INT* y);
// Stores the graphics state, including transform, clip and quality modes, and gives back a token
// for it. Saves nest like a stack.
QX_GDIP GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
// Going back to an outer state also discards those saved after it. With A saved before B,
// restoring A makes the token for B useless.
QX_GDIP GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);
QX_GDIP GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
// Fills a matrix the caller has already created; the single pointer shows that no new object comes
// back. The region and pen-transform getters follow the same pattern.
QX_GDIP GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
QX_GDIP GdipResetWorldTransform(GpGraphics* graphics);
QX_GDIP GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix,
                                   GpMatrixOrder order);
// The order decides which operation a point meets first. Starting from a scale by 2, a prepended
// shift of 10 takes x = 5 to (5 + 10) * 2 = 30, while an appended one gives 5 * 2 + 10 = 20.
QX_GDIP GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order);
QX_GDIP GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order);
QX_GDIP GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order);
// Converts the points in place. The destination space comes before the source space, and swapping
// them compiles without complaint but applies the inverse conversion.
QX_GDIP GdipTransformPoints(GpGraphics* graphics, GpCoordinateSpace destination,
                            GpCoordinateSpace source, GpPointF* points, INT count);

// ---- Clipping ----
QX_GDIP GdipSetClipGraphics(GpGraphics* graphics, GpGraphics* source, CombineMode mode);
// The rectangle is in world coordinates and is combined with the present clip by mode. Replace
// drops the old clip, while Intersect can only narrow it.
QX_GDIP GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height,
                        CombineMode mode);
QX_GDIP GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height,
                         CombineMode mode);
QX_GDIP GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode);
QX_GDIP GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode);
// An HRGN is in device units, so the world transform does not apply to it, unlike the rectangle
// and path variants.
QX_GDIP GdipSetClipHrgn(GpGraphics* graphics, HRGN hrgn, CombineMode mode);
// Makes the clip infinite again, not empty: drawing is then limited only by the surface.
QX_GDIP GdipResetClip(GpGraphics* graphics);
QX_GDIP GdipTranslateClip(GpGraphics* graphics, REAL dx, REAL dy);
QX_GDIP GdipTranslateClipI(GpGraphics* graphics, INT dx, INT dy);
QX_GDIP GdipGetClip(GpGraphics* graphics, GpRegion* region);
QX_GDIP GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect);
QX_GDIP GdipGetClipBoundsI(GpGraphics* graphics, GpRect* rect);
QX_GDIP GdipIsClipEmpty(GpGraphics* graphics, BOOL* empty);

// ---- Matrices ----
QX_GDIP GdipCreateMatrix(GpMatrix** matrix);
// Elements are laid out for row vectors: x' = m11*x + m21*y + dx and y' = m12*x + m22*y + dy.
// Swapping m12 and m21 turns a rotation the other way.
QX_GDIP GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy,
                          GpMatrix** matrix);
// Builds the matrix that maps rect onto a parallelogram. There is no count argument: points must
// hold three entries, the images of the upper-left, upper-right and lower-left corners, and the
// fourth corner follows from them.
QX_GDIP GdipCreateMatrix3(const GpRectF* rect, const GpPointF* points, GpMatrix** matrix);
QX_GDIP GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone);
QX_GDIP GdipDeleteMatrix(GpMatrix* matrix);
QX_GDIP GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx,
                              REAL dy);
// Writes six REALs in the order m11, m12, m21, m22, dx, dy; the array length is not passed, so the
// caller must provide that room.
QX_GDIP GdipGetMatrixElements(const GpMatrix* matrix, REAL* elements);
QX_GDIP GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* other, GpMatrixOrder order);
QX_GDIP GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, GpMatrixOrder order);
QX_GDIP GdipScaleMatrix(GpMatrix* matrix, REAL sx, REAL sy, GpMatrixOrder order);
// Angles are in degrees, clockwise on a surface whose y axis points down: 90 degrees takes (1, 0)
// to (0, 1).
QX_GDIP GdipRotateMatrix(GpMatrix* matrix, REAL angle, GpMatrixOrder order);
QX_GDIP GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, GpMatrixOrder order);
// Inverts in place. A matrix with a zero determinant, such as one scaled by 0 along x, has no
// inverse; GdipIsMatrixInvertible tests for this beforehand.
QX_GDIP GdipInvertMatrix(GpMatrix* matrix);
QX_GDIP GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
QX_GDIP GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count);
// Treats the points as directions and leaves out dx and dy. Under a shift of (10, 20), the vector
// (3, 4) stays (3, 4), while GdipTransformMatrixPoints would give (13, 24).
QX_GDIP GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
QX_GDIP GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result);
QX_GDIP GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result);
QX_GDIP GdipIsMatrixEqual(const GpMatrix* matrix, const GpMatrix* other, BOOL* result);

// ---- Paths ----
QX_GDIP GdipCreatePath(GpFillMode fill, GpPath** path);
// The points and types arrays run in parallel, one type byte per point. A closed triangle has
// types 0x00 (start), 0x01 (line) and 0x81 (line with the close bit).
QX_GDIP GdipCreatePath2(const GpPointF* points, const BYTE* types, INT count, GpFillMode fill,
                        GpPath** path);
QX_GDIP GdipClonePath(GpPath* path, GpPath** clone);
QX_GDIP GdipDeletePath(GpPath* path);
QX_GDIP GdipResetPath(GpPath* path);
QX_GDIP GdipGetPointCount(GpPath* path, INT* count);
// Size both this buffer and the one for GdipGetPathPoints from GdipGetPointCount, and read them
// without changing the path in between, or types and points no longer match.
QX_GDIP GdipGetPathTypes(GpPath* path, BYTE* types, INT count);
QX_GDIP GdipGetPathPoints(GpPath* path, GpPointF* points, INT count);
QX_GDIP GdipGetPathFillMode(GpPath* path, GpFillMode* fill);
QX_GDIP GdipSetPathFillMode(GpPath* path, GpFillMode fill);
QX_GDIP GdipGetPathLastPoint(GpPath* path, GpPointF* point);
// Begins a new figure without closing the current one. Without it, the next open segment is joined
// to the last point by a line.
QX_GDIP GdipStartPathFigure(GpPath* path);
// Closes only the current figure, by a line back to its start; GdipClosePathFigures does so for
// every open figure in the path.
QX_GDIP GdipClosePathFigure(GpPath* path);
QX_GDIP GdipClosePathFigures(GpPath* path);
QX_GDIP GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
QX_GDIP GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2);
QX_GDIP GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count);
QX_GDIP GdipAddPathLine2I(GpPath* path, const GpPoint* points, INT count);
// The arc is part of the ellipse inscribed in the rectangle, with angles in degrees clockwise from
// the positive x axis. In a 100 x 100 box at the origin, start 0 and sweep 90 run from (100, 50)
// to (50, 100).
QX_GDIP GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL start,
                       REAL sweep);
QX_GDIP GdipAddPathArcI(GpPath* path, INT x, INT y, INT width, INT height, REAL start, REAL sweep);
QX_GDIP GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                          REAL x4, REAL y4);
QX_GDIP GdipAddPathBezierI(GpPath* path, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4,
                           INT y4);
// The end point of one curve is the start of the next, so n curves need 3n + 1 points: 4, 7, 10
// and so on.
QX_GDIP GdipAddPathBeziers(GpPath* path, const GpPointF* points, INT count);
QX_GDIP GdipAddPathBeziersI(GpPath* path, const GpPoint* points, INT count);
QX_GDIP GdipAddPathCurve(GpPath* path, const GpPointF* points, INT count);
QX_GDIP GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count);
// The curve passes through the points themselves. Tension 0 gives straight segments and larger
// values bend more; the versions without this argument use 0.5.
QX_GDIP GdipAddPathCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension);
QX_GDIP GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
QX_GDIP GdipAddPathClosedCurve(GpPath* path, const GpPointF* points, INT count);
QX_GDIP GdipAddPathClosedCurveI(GpPath* path, const GpPoint* points, INT count);
QX_GDIP GdipAddPathClosedCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension);
QX_GDIP GdipAddPathClosedCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
QX_GDIP GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height);
QX_GDIP GdipAddPathRectangleI(GpPath* path, INT x, INT y, INT width, INT height);
QX_GDIP GdipAddPathRectangles(GpPath* path, const GpRectF* rects, INT count);
QX_GDIP GdipAddPathRectanglesI(GpPath* path, const GpRect* rects, INT count);
QX_GDIP GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count);
QX_GDIP GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count);
QX_GDIP GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
QX_GDIP GdipAddPathEllipseI(GpPath* path, INT x, INT y, INT width, INT height);
QX_GDIP GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL start,
                       REAL sweep);
QX_GDIP GdipAddPathPieI(GpPath* path, INT x, INT y, INT width, INT height, REAL start, REAL sweep);
// connect asks for a line joining the first added figure to the last open one; it has no effect
// when either of the two is closed.
QX_GDIP GdipAddPathPath(GpPath* path, const GpPath* added, BOOL connect);
QX_GDIP GdipTransformPath(GpPath* path, GpMatrix* matrix);
// Replaces curves by short lines. flatness is the largest permitted distance between curve and
// line, so smaller values give more points. The matrix is applied as well, so transforming the
// path again afterwards would do it twice.
QX_GDIP GdipFlattenPath(GpPath* path, GpMatrix* matrix, REAL flatness);
// Turns the path into the outline of the stroke that pen would draw. The original centre line is
// overwritten, so clone the path first if it is still needed.
QX_GDIP GdipWidenPath(GpPath* path, GpPen* pen, GpMatrix* matrix, REAL flatness);
QX_GDIP GdipWindingModeOutline(GpPath* path, GpMatrix* matrix, REAL flatness);
// The pen matters because a stroke reaches beyond the geometry; with a pen the bounds leave room
// for its width and may be larger than the exact extent.
QX_GDIP GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix,
                               const GpPen* pen);
QX_GDIP GdipGetPathWorldBoundsI(GpPath* path, GpRect* bounds, const GpMatrix* matrix,
                                const GpPen* pen);
// Tests the filled interior under the path's fill mode, so the hole of a ring counts as outside in
// alternate mode.
QX_GDIP GdipIsVisiblePathPoint(GpPath* path, REAL x, REAL y, GpGraphics* graphics, BOOL* result);
QX_GDIP GdipIsVisiblePathPointI(GpPath* path, INT x, INT y, GpGraphics* graphics, BOOL* result);

// ---- Regions ----
QX_GDIP GdipCreateRegion(GpRegion** region);
// Starts from a finite area, whereas GdipCreateRegion gives an infinite region; call GdipSetEmpty
// on that one before gathering areas by union.
QX_GDIP GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
QX_GDIP GdipCreateRegionRectI(const GpRect* rect, GpRegion** region);
QX_GDIP GdipCreateRegionPath(GpPath* path, GpRegion** region);
QX_GDIP GdipCreateRegionHrgn(HRGN hrgn, GpRegion** region);
QX_GDIP GdipCloneRegion(GpRegion* region, GpRegion** clone);
QX_GDIP GdipDeleteRegion(GpRegion* region);
QX_GDIP GdipSetInfinite(GpRegion* region);
QX_GDIP GdipSetEmpty(GpRegion* region);
// The first region is both left operand and result. With a region over x 0 to 10 and a rectangle
// over 5 to 15, Intersect leaves 5 to 10, Exclude 0 to 5 and Complement 10 to 15.
QX_GDIP GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode);
QX_GDIP GdipCombineRegionRectI(GpRegion* region, const GpRect* rect, CombineMode mode);
QX_GDIP GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode);
QX_GDIP GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode);
QX_GDIP GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy);
QX_GDIP GdipTranslateRegionI(GpRegion* region, INT dx, INT dy);
QX_GDIP GdipTransformRegion(GpRegion* region, GpMatrix* matrix);
QX_GDIP GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* rect);
QX_GDIP GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* rect);
// Creates a new GDI region that the caller frees with DeleteObject. The graphics supplies the
// transform to device pixels, so the result goes stale when that transform changes.
QX_GDIP GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, HRGN* hrgn);
// Needs a graphics because emptiness is judged on the device: an area can have geometric size and
// still cover no pixel.
QX_GDIP GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
QX_GDIP GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
QX_GDIP GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics* graphics,
                                 BOOL* result);
QX_GDIP GdipIsVisibleRegionPointI(GpRegion* region, INT x, INT y, GpGraphics* graphics,
                                  BOOL* result);

// ---- Pens ----
QX_GDIP GdipCreatePen1(ARGB colour, REAL width, GpUnit unit, GpPen** pen);
// Strokes with the brush's pattern or gradient instead of a single colour. The pen and the brush
// are still deleted separately.
QX_GDIP GdipCreatePen2(GpBrush* brush, REAL width, GpUnit unit, GpPen** pen);
QX_GDIP GdipClonePen(GpPen* pen, GpPen** clone);
QX_GDIP GdipDeletePen(GpPen* pen);
QX_GDIP GdipSetPenWidth(GpPen* pen, REAL width);
QX_GDIP GdipGetPenWidth(GpPen* pen, REAL* width);
QX_GDIP GdipSetPenUnit(GpPen* pen, GpUnit unit);
QX_GDIP GdipGetPenUnit(GpPen* pen, GpUnit* unit);
QX_GDIP GdipSetPenColor(GpPen* pen, ARGB colour);
QX_GDIP GdipGetPenColor(GpPen* pen, ARGB* colour);
QX_GDIP GdipSetPenBrushFill(GpPen* pen, GpBrush* brush);
// Hands back a new brush object that the caller deletes. Changing it does not change the pen until
// it is set again with GdipSetPenBrushFill.
QX_GDIP GdipGetPenBrushFill(GpPen* pen, GpBrush** brush);
QX_GDIP GdipGetPenFillType(GpPen* pen, GpPenType* type);
QX_GDIP GdipSetPenDashStyle(GpPen* pen, GpDashStyle style);
QX_GDIP GdipGetPenDashStyle(GpPen* pen, GpDashStyle* style);
// Lengths alternate between dash and gap and are multiples of the pen width: {3, 1} on a pen of
// width 4 draws 12 units and skips 4. Changing the width therefore rescales the pattern.
QX_GDIP GdipSetPenDashArray(GpPen* pen, const REAL* dashes, INT count);
QX_GDIP GdipGetPenDashCount(GpPen* pen, INT* count);
QX_GDIP GdipGetPenDashArray(GpPen* pen, REAL* dashes, INT count);
QX_GDIP GdipSetPenDashOffset(GpPen* pen, REAL offset);
QX_GDIP GdipGetPenDashOffset(GpPen* pen, REAL* offset);
QX_GDIP GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap);
QX_GDIP GdipGetPenDashCap197819(GpPen* pen, GpDashCap* cap);
QX_GDIP GdipSetPenStartCap(GpPen* pen, GpLineCap cap);
QX_GDIP GdipGetPenStartCap(GpPen* pen, GpLineCap* cap);
QX_GDIP GdipSetPenEndCap(GpPen* pen, GpLineCap cap);
QX_GDIP GdipGetPenEndCap(GpPen* pen, GpLineCap* cap);
// Sets the start, end and dash caps in one call; to change one and keep the others, use the single
// setters.
QX_GDIP GdipSetPenLineCap197819(GpPen* pen, GpLineCap start, GpLineCap end, GpDashCap dash);
QX_GDIP GdipSetPenLineJoin(GpPen* pen, GpLineJoin join);
QX_GDIP GdipGetPenLineJoin(GpPen* pen, GpLineJoin* join);
// Limits the ratio of miter length to pen width at sharp corners. A right angle needs about 1.41,
// and the ratio grows quickly as the angle closes.
QX_GDIP GdipSetPenMiterLimit(GpPen* pen, REAL limit);
QX_GDIP GdipGetPenMiterLimit(GpPen* pen, REAL* limit);
QX_GDIP GdipSetPenMode(GpPen* pen, GpPenAlignment alignment);
QX_GDIP GdipGetPenMode(GpPen* pen, GpPenAlignment* alignment);
QX_GDIP GdipSetPenTransform(GpPen* pen, GpMatrix* matrix);
QX_GDIP GdipGetPenTransform(GpPen* pen, GpMatrix* matrix);
QX_GDIP GdipResetPenTransform(GpPen* pen);
QX_GDIP GdipMultiplyPenTransform(GpPen* pen, const GpMatrix* matrix, GpMatrixOrder order);
QX_GDIP GdipTranslatePenTransform(GpPen* pen, REAL dx, REAL dy, GpMatrixOrder order);
QX_GDIP GdipScalePenTransform(GpPen* pen, REAL sx, REAL sy, GpMatrixOrder order);
QX_GDIP GdipRotatePenTransform(GpPen* pen, REAL angle, GpMatrixOrder order);

// ---- Brushes ----
QX_GDIP GdipCloneBrush(GpBrush* brush, GpBrush** clone);
// Serves every brush kind, since solid, hatch, texture and gradient brushes have no delete calls
// of their own.
QX_GDIP GdipDeleteBrush(GpBrush* brush);
QX_GDIP GdipGetBrushType(GpBrush* brush, GpBrushType* type);
// The colour is packed as 0xAARRGGBB, so 0x80FF0000 is red at about half opacity, and leaving the
// top byte at 0 makes the fill invisible.
QX_GDIP GdipCreateSolidFill(ARGB colour, GpSolidFill** brush);
QX_GDIP GdipSetSolidFillColor(GpSolidFill* brush, ARGB colour);
QX_GDIP GdipGetSolidFillColor(GpSolidFill* brush, ARGB* colour);
QX_GDIP GdipCreateHatchBrush(GpHatchStyle style, ARGB fore, ARGB back, GpHatch** brush);
QX_GDIP GdipGetHatchStyle(GpHatch* brush, GpHatchStyle* style);
QX_GDIP GdipGetHatchForegroundColor(GpHatch* brush, ARGB* colour);
QX_GDIP GdipGetHatchBackgroundColor(GpHatch* brush, ARGB* colour);
QX_GDIP GdipCreateTexture(GpImage* image, GpWrapMode wrap, GpTexture** brush);
// Uses only the given part of the image as the tile; wrap then decides how it repeats or mirrors
// outside its own area.
QX_GDIP GdipCreateTexture2(GpImage* image, GpWrapMode wrap, REAL x, REAL y, REAL width, REAL height,
                           GpTexture** brush);
QX_GDIP GdipCreateTexture2I(GpImage* image, GpWrapMode wrap, INT x, INT y, INT width, INT height,
                            GpTexture** brush);
QX_GDIP GdipSetTextureWrapMode(GpTexture* brush, GpWrapMode wrap);
QX_GDIP GdipGetTextureWrapMode(GpTexture* brush, GpWrapMode* wrap);
// c1 lies at p1 and c2 at p2, with bands perpendicular to the line between them. Beyond the two
// points the gradient continues as wrap says.
QX_GDIP GdipCreateLineBrush(const GpPointF* p1, const GpPointF* p2, ARGB c1, ARGB c2,
                            GpWrapMode wrap, GpLineGradient** brush);
QX_GDIP GdipCreateLineBrushI(const GpPoint* p1, const GpPoint* p2, ARGB c1, ARGB c2,
                             GpWrapMode wrap, GpLineGradient** brush);
QX_GDIP GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB c1, ARGB c2, LinearGradientMode mode,
                                    GpWrapMode wrap, GpLineGradient** brush);
QX_GDIP GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB c1, ARGB c2, LinearGradientMode mode,
                                     GpWrapMode wrap, GpLineGradient** brush);
// The angle is in degrees clockwise from the x axis. scalable tells whether the brush's transform
// also influences that angle.
QX_GDIP GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB c1, ARGB c2, REAL angle,
                                             BOOL scalable, GpWrapMode wrap,
                                             GpLineGradient** brush);
QX_GDIP GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB c1, ARGB c2, REAL angle,
                                              BOOL scalable, GpWrapMode wrap,
                                              GpLineGradient** brush);
QX_GDIP GdipSetLineColors(GpLineGradient* brush, ARGB c1, ARGB c2);
// Writes two ARGB values, start colour then end colour, so the array must have room for both.
QX_GDIP GdipGetLineColors(GpLineGradient* brush, ARGB* colours);
QX_GDIP GdipGetLineRect(GpLineGradient* brush, GpRectF* rect);
QX_GDIP GdipGetLineRectI(GpLineGradient* brush, GpRect* rect);
// Factors and positions are parallel arrays of count entries, with positions rising from 0 to 1. A
// factor is the share of the end colour: {0, 1, 0} at {0, 0.5, 1} runs to the end colour in the
// middle and back.
QX_GDIP GdipSetLineBlend(GpLineGradient* brush, const REAL* factors, const REAL* positions,
                         INT count);
QX_GDIP GdipGetLineBlendCount(GpLineGradient* brush, INT* count);
QX_GDIP GdipGetLineBlend(GpLineGradient* brush, REAL* factors, REAL* positions, INT count);
// Gives explicit colours at the positions instead of weighting the two end colours. The positions
// again start at 0 and finish at 1.
QX_GDIP GdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* colours, const REAL* positions,
                               INT count);
QX_GDIP GdipGetLinePresetBlendCount(GpLineGradient* brush, INT* count);
QX_GDIP GdipGetLinePresetBlend(GpLineGradient* brush, ARGB* colours, REAL* positions, INT count);
QX_GDIP GdipSetLineWrapMode(GpLineGradient* brush, GpWrapMode wrap);
QX_GDIP GdipGetLineWrapMode(GpLineGradient* brush, GpWrapMode* wrap);
QX_GDIP GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL gamma);
QX_GDIP GdipGetLineGammaCorrection(GpLineGradient* brush, BOOL* gamma);
QX_GDIP GdipCreatePathGradient(const GpPointF* points, INT count, GpWrapMode wrap,
                               GpPathGradient** brush);
QX_GDIP GdipCreatePathGradientI(const GpPoint* points, INT count, GpWrapMode wrap,
                                GpPathGradient** brush);
// Takes the boundary from the path's outline, which allows curved edges that the point-array
// versions cannot express directly.
QX_GDIP GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush);
QX_GDIP GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point);
QX_GDIP GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point);
QX_GDIP GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point);
QX_GDIP GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB colour);
QX_GDIP GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* colour);
QX_GDIP GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count);
QX_GDIP GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count);
// count works both ways: on entry the number of colours supplied, on return the number used. It
// may not exceed the boundary's point count, so pass a variable that can be overwritten.
QX_GDIP GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colours,
                                                   INT* count);
QX_GDIP GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* colours,
                                                   INT* count);
// Position 0 is the boundary and 1 the centre, the reverse of what one might expect from a
// centre-out gradient; a factor of 1 means the full centre colour.
QX_GDIP GdipSetPathGradientBlend(GpPathGradient* brush, const REAL* factors, const REAL* positions,
                                 INT count);
QX_GDIP GdipGetPathGradientBlendCount(GpPathGradient* brush, INT* count);
QX_GDIP GdipGetPathGradientBlend(GpPathGradient* brush, REAL* factors, REAL* positions, INT count);
QX_GDIP GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* colours,
                                       const REAL* positions, INT count);
QX_GDIP GdipGetPathGradientPresetBlendCount(GpPathGradient* brush, INT* count);
QX_GDIP GdipGetPathGradientPresetBlend(GpPathGradient* brush, ARGB* colours, REAL* positions,
                                       INT count);
// Enlarges the centre point to a scaled copy of the boundary filled with the centre colour: 0.5 on
// both axes gives an inner shape of half width and height.
QX_GDIP GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL x, REAL y);
QX_GDIP GdipGetPathGradientFocusScales(GpPathGradient* brush, REAL* x, REAL* y);
QX_GDIP GdipSetPathGradientWrapMode(GpPathGradient* brush, GpWrapMode wrap);
QX_GDIP GdipGetPathGradientWrapMode(GpPathGradient* brush, GpWrapMode* wrap);
QX_GDIP GdipGetPathGradientRect(GpPathGradient* brush, GpRectF* rect);
// The transform calls of texture, linear and path-gradient brushes.
#define QX_GDIP_BRUSH_TRANSFORMS(Kind, Handle)                                                  \
    QX_GDIP Gdip##Set##Kind##Transform(Handle* brush, GpMatrix* matrix);                        \
    QX_GDIP Gdip##Get##Kind##Transform(Handle* brush, GpMatrix* matrix);                        \
    QX_GDIP Gdip##Reset##Kind##Transform(Handle* brush);                                        \
    QX_GDIP Gdip##Multiply##Kind##Transform(Handle* brush, const GpMatrix* matrix,              \
                                            GpMatrixOrder order);                               \
    QX_GDIP Gdip##Translate##Kind##Transform(Handle* brush, REAL dx, REAL dy,                   \
                                             GpMatrixOrder order);                              \
    QX_GDIP Gdip##Scale##Kind##Transform(Handle* brush, REAL sx, REAL sy, GpMatrixOrder order); \
    QX_GDIP Gdip##Rotate##Kind##Transform(Handle* brush, REAL angle, GpMatrixOrder order);
// Kind is pasted into the names and Handle becomes the brush type, so this line declares
// GdipSetTextureTransform(GpTexture*, ...) and six more. The macro ends its declarations with
// semicolons itself, hence none here.
QX_GDIP_BRUSH_TRANSFORMS(Texture, GpTexture)
QX_GDIP_BRUSH_TRANSFORMS(Line, GpLineGradient)
QX_GDIP_BRUSH_TRANSFORMS(PathGradient, GpPathGradient)

// ---- Image attributes ----
QX_GDIP GdipCreateImageAttributes(GpImageAttributes** attributes);
QX_GDIP GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone);
QX_GDIP GdipDisposeImageAttributes(GpImageAttributes* attributes);
// type limits the adjustment to a category such as bitmaps or pens, and enable set to false
// switches it off for that category. gray is a second matrix for grey shades, used only when flags
// ask for it.
QX_GDIP GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type,
                                          BOOL enable, const ColorMatrix* matrix,
                                          const ColorMatrix* gray, ColorMatrixFlags flags);
// Makes a colour range transparent: a pixel matches when its red, green and blue each lie between
// the components of low and high.
QX_GDIP GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType type,
                                        BOOL enable, ARGB low, ARGB high);
QX_GDIP GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, ARGB colour,
                                       BOOL clamp);
// size is the number of ColorMap entries, not bytes. Each entry replaces one exact old colour by a
// new one, so near matches such as anti-aliased edges stay as they are.
QX_GDIP GdipSetImageAttributesRemapTable(GpImageAttributes* attributes, ColorAdjustType type,
                                         BOOL enable, UINT size, const ColorMap* map);

// ---- Drawing and filling ----
QX_GDIP GdipGraphicsClear(GpGraphics* graphics, ARGB colour);
QX_GDIP GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
QX_GDIP GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);
QX_GDIP GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
QX_GDIP GdipDrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
QX_GDIP GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                    REAL start, REAL sweep);
QX_GDIP GdipDrawArcI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height,
                     REAL start, REAL sweep);
QX_GDIP GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2,
                       REAL x3, REAL y3, REAL x4, REAL y4);
QX_GDIP GdipDrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3,
                        INT y3, INT x4, INT y4);
// Follows the same 3n + 1 point rule as the path version.
QX_GDIP GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
QX_GDIP GdipDrawBeziersI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
// The outline is centred on the rectangle's edge. With a one-pixel pen, x = 0 and width = 10 touch
// columns 0 to 10, while filling the same rectangle covers 0 to 9.
QX_GDIP GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                          REAL height);
QX_GDIP GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
QX_GDIP GdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count);
QX_GDIP GdipDrawRectanglesI(GpGraphics* graphics, GpPen* pen, const GpRect* rects, INT count);
QX_GDIP GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
QX_GDIP GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
QX_GDIP GdipDrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                    REAL start, REAL sweep);
QX_GDIP GdipDrawPieI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height,
                     REAL start, REAL sweep);
// Joins the last point back to the first, which GdipDrawLines does not do.
QX_GDIP GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
QX_GDIP GdipDrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
QX_GDIP GdipDrawCurve(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
QX_GDIP GdipDrawCurveI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count);
QX_GDIP GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                       REAL tension);
QX_GDIP GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                        REAL tension);
QX_GDIP GdipDrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count,
                             REAL tension);
QX_GDIP GdipDrawClosedCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                              REAL tension);
QX_GDIP GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
QX_GDIP GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                          REAL height);
QX_GDIP GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                           INT height);
QX_GDIP GdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count);
QX_GDIP GdipFillRectanglesI(GpGraphics* graphics, GpBrush* brush, const GpRect* rects, INT count);
QX_GDIP GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count,
                        GpFillMode fill);
QX_GDIP GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count,
                         GpFillMode fill);
// Has no fill-mode argument and uses alternate mode, so overlapping parts of a self-crossing
// polygon may stay unfilled.
QX_GDIP GdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count);
QX_GDIP GdipFillPolygon2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count);
QX_GDIP GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                        REAL height);
QX_GDIP GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
QX_GDIP GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                    REAL start, REAL sweep);
QX_GDIP GdipFillPieI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height,
                     REAL start, REAL sweep);
QX_GDIP GdipFillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points,
                             INT count, REAL tension, GpFillMode fill);
QX_GDIP GdipFillClosedCurve2I(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                              INT count, REAL tension, GpFillMode fill);
// Uses the fill mode stored in the path, and treats open figures as closed for filling without
// altering the path.
QX_GDIP GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
QX_GDIP GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region);
// Draws at physical size, not pixel for pixel: an image 96 pixels wide at 192 DPI is half an inch
// and covers 48 pixels on a 96 DPI surface. Use GdipDrawImageRect with explicit dimensions to
// avoid this.
QX_GDIP GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y);
QX_GDIP GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
QX_GDIP GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                          REAL height);
QX_GDIP GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                           INT height);
// Scales the source rectangle to fill the destination. srcUnit applies only to the source values,
// while the destination is in world units. The attributes apply their colour changes during the
// copy, and a callback returning true stops the drawing early.
QX_GDIP GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstX, REAL dstY,
                              REAL dstWidth, REAL dstHeight, REAL srcX, REAL srcY, REAL srcWidth,
                              REAL srcHeight, GpUnit srcUnit, const GpImageAttributes* attributes,
                              DrawImageAbort callback, void* callbackData);
QX_GDIP GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY,
                               INT dstWidth, INT dstHeight, INT srcX, INT srcY, INT srcWidth,
                               INT srcHeight, GpUnit srcUnit, const GpImageAttributes* attributes,
                               DrawImageAbort callback, void* callbackData);

// ---- Font families and fonts (families of the font system) ----
// A family that is not installed under that name fails with FontFamilyNotFound: GDI+ does not
// substitute. The collection must be null (the installed fonts).
QX_GDIP GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                     GpFontFamily** family);
QX_GDIP GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
QX_GDIP GdipDeleteFontFamily(GpFontFamily* family);
// name: LF_FACESIZE characters.
QX_GDIP GdipGetFamilyName(const GpFontFamily* family, WCHAR* name, LANGID language);
// Design units of the family's face of that style (OS/2 and hhea values).
QX_GDIP GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* emHeight);
// Scale by font size over em height to get real lengths: an ascent of 1854 at 2048 units per em
// and a size of 12 pixels gives 1854 * 12 / 2048, about 10.9 pixels.
QX_GDIP GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent);
QX_GDIP GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent);
// This is the distance between baselines and can exceed ascent plus descent, so use it to advance
// lines.
QX_GDIP GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing);
// Units UnitPoint and UnitPixel.
QX_GDIP GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit,
                       GpFont** font);
// The face GDI selects for the LOGFONT, its height taken at the DC's DPI (a point size).
QX_GDIP GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* logFont, GpFont** font);
// The face used, with lfHeight the negative em height in pixels at the graphics' DPI.
QX_GDIP GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* logFont);
// The number is in the unit reported by GdipGetFontUnit; 12 may mean points or pixels, and at 96
// DPI 12 points are 16 pixels.
QX_GDIP GdipGetFontSize(GpFont* font, REAL* size);
QX_GDIP GdipGetFontUnit(GpFont* font, Unit* unit);
QX_GDIP GdipGetFontStyle(GpFont* font, INT* style);
// A new family object (the caller deletes it).
QX_GDIP GdipGetFamily(GpFont* font, GpFontFamily** family);
QX_GDIP GdipDeleteFont(GpFont* font);

// ---- String formats and strings ----
// The generic typographic format is one shared object: deleting it does nothing.
QX_GDIP GdipStringFormatGetGenericTypographic(GpStringFormat** format);
QX_GDIP GdipStringFormatGetGenericDefault(GpStringFormat** format);
// Creates a separate format that the caller may change and must delete. Prefer it or a clone over
// altering the shared typographic format, whose settings other holders also see.
QX_GDIP GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
QX_GDIP GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
QX_GDIP GdipDeleteStringFormat(GpStringFormat* format);
// Near and far follow the reading direction, so near means the right edge for right-to-left text.
// This sets placement along the line; GdipSetStringFormatLineAlign sets it across the lines.
QX_GDIP GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
QX_GDIP GdipGetStringFormatAlign(GpStringFormat* format, StringAlignment* align);
QX_GDIP GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
QX_GDIP GdipGetStringFormatLineAlign(GpStringFormat* format, StringAlignment* align);
// Replaces the whole set of flags. To add one, read the present value, OR the new bit in and write
// it back.
QX_GDIP GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
QX_GDIP GdipGetStringFormatFlags(GpStringFormat* format, INT* flags);
// Decides what happens to an ampersand: 0 prints it as it is, 1 underlines the following
// character, and 2 drops the ampersand without underlining.
QX_GDIP GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT prefix);
QX_GDIP GdipGetStringFormatHotkeyPrefix(GpStringFormat* format, INT* prefix);
// A layout rectangle of zero width (or height) is unbounded that way. Without a format the
// default one applies (a sixth of an em of padding on either side).
QX_GDIP GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                          const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds,
                          INT* codepointsFitted, INT* linesFilled);
// Measure with the same font, format and layout as used here, or the result will not fit. With the
// default format and a 12-pixel em, the padding is 2 pixels per side, so text starts 2 pixels in
// from the layout's left edge. A length of -1 means the text ends at its null character.
QX_GDIP GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                       const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);

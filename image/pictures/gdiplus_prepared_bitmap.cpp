/*
 * Draws a part of a GDI+ image with colour keys, opacity, blending and a choice of interpolation.
 * pCreate decides whether the image is borrowed or converted, and that ownership steers later
 * calls: mirroring, or scaling a part, first swaps a borrowed image for an owned one through
 * bCropToOwnCopy. Draw finds the graphics behind the context and passes it to DrawOn, which
 * pCreateScaled also uses to render into a fresh bitmap. A borrowed image must outlive the object
 * that refers to it.
 */
#include "image/pictures/gdiplus_prepared_bitmap.h"

#include <cmath>
#include <new>

#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/gdiplus/gdip_graphics.h"
#include "draw/model/draw_params.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

constexpr int32_t kOwned = 2;
constexpr ARGB kTransparentWhite = 0x00FFFFFF;

bool bIsMetafile(GpImage* image) {
    // Starts as unknown, so an image whose type cannot be read counts as a bitmap.
    ImageType type = ImageTypeUnknown;
    GdipGetImageType(image, &type);
    return type == ImageTypeMetafile;
}

SIZE ImageSize(GpImage* image) {
    // Both start at zero, so a failed query gives a zero size rather than a random one.
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    return SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
}

struct RectF {
    REAL X, Y, Width, Height;
};

// Whether the context asks for the placement corrections.
bool bCorrectsPlacement(IDrawContext* context) {
    // The cast gives null for other kinds of context, which then simply get no corrections.
    const auto* gdiplus = dynamic_cast<const CDrawContextGdiPlus*>(context);
    return gdiplus != nullptr && gdiplus->bGetPlacementCorrections();
}

// Sizes whose one-pixel shift the corrections leave out.
bool bKeepsPlace(double size) {
    // The fraction is dropped before comparing, so 9.7 counts as 9.
    const auto whole = static_cast<int64_t>(size);
    return whole == 9 || whole == 13 || whole == 15 || whole == 18;
}

// The one-pixel corrections of a destination and source of the same or different sizes.
void CorrectPlacement(GpImage* image, RectF& destination, RectF& source) {
    // The cases depend on which sides match exactly. At equal sizes, a width of 16 moves only the
    // destination left by one; 17 also moves the source, unless the image has both a real DPI and
    // a real pixel size; 9 leaves the destination alone but, being odd, can still move the source.
    // When both sides differ, nothing moves.
    const bool sameWidth = destination.Width == source.Width;
    const bool sameHeight = destination.Height == source.Height;
    if (sameWidth && sameHeight) {
        if (!bKeepsPlace(destination.Width)) destination.X -= 1;
        UINT flags = 0;
        GdipGetImageFlags(image, &flags);
        const UINT realSize = ImageFlagsHasRealDPI | ImageFlagsHasRealPixelSize;
        if (static_cast<int64_t>(destination.Width) % 2 != 0 && (flags & realSize) != realSize)
            source.X -= 1;
    } else if (sameWidth) {
        source.X -= 1;
    } else if (sameHeight && bKeepsPlace(destination.Height)) {
        destination.X += 1;
    }
}

// Disposes image attributes at the end of a draw.
struct CAttributesRef {
    GpImageAttributes* pAttributes = nullptr;
    ~CAttributesRef() {
        if (pAttributes != nullptr) GdipDisposeImageAttributes(pAttributes);
    }
};

}  // namespace

// Each link from context to graphics may be absent, and any gap gives null. The surface reference
// is released before returning, so the result is borrowed and the caller must not delete it.
GpGraphics* pGraphicsOfContext(IDrawContext* context) {
    if (context == nullptr) return nullptr;
    IDrawSurface* surface = context->pGetSurface();
    if (surface == nullptr) return nullptr;
    ISurfaceGdiPlus* side = surface->pGetGdiPlusSide();
    CGraphicsHolder* holder = side != nullptr ? side->pGetGraphics() : nullptr;
    surface->Release();
    return holder != nullptr ? pGraphicsOf(*holder) : nullptr;
}

CGdiplusPreparedBitmap::CGdiplusPreparedBitmap(GpImage* image, const CDblRect& source, bool owned)
    : m_pImage(image), m_source(source), m_nOwnership(owned ? kOwned : 0) {}

CGdiplusPreparedBitmap::~CGdiplusPreparedBitmap() {
    // A borrowed image is left alone, since its owner still uses it.
    if (m_nOwnership != 0 && m_pImage != nullptr) GdipDisposeImage(m_pImage);
}

CGdiplusPreparedBitmap* CGdiplusPreparedBitmap::pCreate(GpImage* image, const CDblRect& source) {
    // Written as negated comparisons so that NaN sizes are refused along with zero and negative
    // ones.
    if (image == nullptr || !(source.width > 0) || !(source.height > 0)) return nullptr;
    if (bIsMetafile(image)) return new (std::nothrow) CGdiplusPreparedBitmap(image, source, false);
    PixelFormat format = 0;
    if (GdipGetImagePixelFormat(image, &format) != Ok) return nullptr;
    const CDblRect copied{0, 0, source.width, source.height};
    auto* bitmap = static_cast<GpBitmap*>(image);
    GpBitmap* copy = nullptr;
    // CMYK must be tested before the indexed flag: its format does not carry that flag, so the
    // next branch would borrow the image unconverted.
    if (format == PixelFormat32bppCMYK) {
        if (GdipCloneBitmapArea(REAL(source.x), REAL(source.y), REAL(source.width),
                                REAL(source.height), PixelFormat24bppRGB, bitmap, &copy) != Ok)
            return nullptr;
    } else if ((format & PixelFormatIndexed) == 0) {
        return new (std::nothrow) CGdiplusPreparedBitmap(image, source, false);
    } else {
        // Indexed pixels are drawn into ARGB once, so keys and opacity see real colours.
        const INT width = static_cast<INT>(source.width);
        const INT height = static_cast<INT>(source.height);
        // A part narrower or lower than one pixel truncates to 0 here and is refused. With null
        // pixel data, GDI+ allocates the bitmap's memory itself.
        if (width <= 0 || height <= 0 ||
            GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &copy) != Ok)
            return nullptr;
        GpGraphics* graphics = nullptr;
        const bool drawn =
            GdipGetImageGraphicsContext(copy, &graphics) == Ok &&
            GdipDrawImageRectRect(graphics, image, 0, 0, REAL(width), REAL(height), REAL(source.x),
                                  REAL(source.y), REAL(source.width), REAL(source.height),
                                  UnitPixel, nullptr, nullptr, nullptr) == Ok;
        // The graphics goes before the copy it draws on, on success and failure alike. It can be
        // non-null even when the draw failed.
        if (graphics != nullptr) GdipDeleteGraphics(graphics);
        if (!drawn) {
            GdipDisposeImage(copy);
            return nullptr;
        }
    }
    // The copy holds just the source part, so its rectangle starts at (0, 0). Until the object
    // exists nothing else owns the copy, hence the disposal when allocation fails.
    auto* prepared = new (std::nothrow) CGdiplusPreparedBitmap(copy, copied, true);
    if (prepared == nullptr) GdipDisposeImage(copy);
    return prepared;
}

int32_t CGdiplusPreparedBitmap::AddRef() {
    return ++m_nReferences;
}

int32_t CGdiplusPreparedBitmap::Release() {
    // The count is kept in a local because the members are gone after the delete. Using the result
    // of the atomic decrement lets just one thread see zero.
    const int32_t count = --m_nReferences;
    if (count == 0) delete this;
    return count;
}

bool CGdiplusPreparedBitmap::bCropToOwnCopy() {
    GpImage* copy = nullptr;
    if (bIsMetafile(m_pImage)) {
        if (GdipCloneImage(m_pImage, &copy) != Ok) return false;
    } else {
        PixelFormat format = 0;
        GpBitmap* bitmap = nullptr;
        // The crop keeps the image's own pixel format, so no colour conversion takes place here.
        if (GdipGetImagePixelFormat(m_pImage, &format) != Ok ||
            GdipCloneBitmapArea(REAL(m_source.x), REAL(m_source.y), REAL(m_source.width),
                                REAL(m_source.height), format, static_cast<GpBitmap*>(m_pImage),
                                &bitmap) != Ok)
            return false;
        copy = bitmap;
    }
    // The old image is let go only once the copy exists; a failure above leaves the object as it
    // was and still drawable.
    if (m_nOwnership != 0) GdipDisposeImage(m_pImage);
    m_pImage = copy;
    m_nOwnership = kOwned;
    // The source moves to the origin because the cropped bitmap has its own coordinates: a part at
    // (10, 20) sized 30 by 40 becomes (0, 0) sized 30 by 40.
    m_source = CDblRect{0, 0, m_source.width, m_source.height};
    return true;
}

void CGdiplusPreparedBitmap::Draw(IDrawContext* context, const CDblRect* destination,
                                  const STPreparedDrawOptions* options) {
    GpGraphics* graphics = pGraphicsOfContext(context);
    if (graphics == nullptr || destination == nullptr || options == nullptr) return;
    const SIZE natural = ImageSize(m_pImage);
    // A 10 by 10 part of a 100 by 100 image drawn at 10 by 10 is used in place; drawn at 20 by 20
    // it is cropped first. The crop is kept, so later draws reuse it, and if it fails nothing is
    // drawn.
    const bool sameSize =
        destination->width == m_source.width && destination->height == m_source.height;
    const bool whole = m_source.x == 0 && m_source.y == 0 && m_source.width == natural.cx &&
                       m_source.height == natural.cy;
    // A part drawn at another size is cropped first, so no neighbouring pixels bleed into it.
    if (!sameSize && !whole && m_nOwnership == 0 && !bCropToOwnCopy()) return;
    DrawOn(graphics, *destination, *options, bCorrectsPlacement(context));
}

// Gathers the key, opacity and edge handling in the image attributes and sets the page and drawing
// modes on the graphics, then makes one draw call. The attributes are freed on every way out by
// CAttributesRef.
void CGdiplusPreparedBitmap::DrawOn(GpGraphics* graphics, const CDblRect& destination,
                                    const STPreparedDrawOptions& options, bool corrected) {
    CAttributesRef attributes;
    if (GdipCreateImageAttributes(&attributes.pAttributes) != Ok) return;
    // Mode 2 makes opaque magenta transparent, while mode 3 takes the key from the options. The
    // remap compares whole ARGB values, so a pixel with the key's colour but another alpha is
    // kept.
    if (options.nTransparencyMode == 2) {
        const ColorMap map{0xFFFF00FF, kTransparentWhite};
        GdipSetImageAttributesRemapTable(attributes.pAttributes, ColorAdjustTypeDefault, TRUE, 1,
                                         &map);
    } else if (options.nTransparencyMode == 3 && options.nKeyAlpha != 0) {
        const uint32_t key = options.keyColour.nValue;  // R, G, B from the low byte up
        // Swaps red and blue to reach ARGB order: key 0x332211 with alpha 255 becomes 0xFF112233.
        const ARGB from = (ARGB{options.nKeyAlpha} << 24) | ((key & 0xFF) << 16) | (key & 0xFF00) |
                          ((key >> 16) & 0xFF);
        const ColorMap map{from, kTransparentWhite};
        GdipSetImageAttributesRemapTable(attributes.pAttributes, ColorAdjustTypeDefault, TRUE, 1,
                                         &map);
    }

    GpUnit unit = UnitPixel;
    REAL scale = 1;
    // Read before any change, as these values are written back at the end.
    GdipGetPageUnit(graphics, &unit);
    GdipGetPageScale(graphics, &scale);
    bool pageChanged = false;
    if (options.bDeviceUnits != 0) {
        REAL dpi = 0;
        // An unreadable or zero resolution leaves the page settings alone, which also avoids
        // dividing by zero.
        if (GdipGetDpiX(graphics, &dpi) == Ok && dpi != 0) {
            GdipSetPageUnit(graphics, UnitPoint);
            // Makes one page unit one device pixel: at 96 dpi the scale is 0.75 point, which is
            // 1/96 inch.
            GdipSetPageScale(graphics, 72.0f / dpi);
            pageChanged = true;
        }
    }
    GdipSetSmoothingMode(graphics, SmoothingModeDefault);
    CompositingMode compositing = CompositingModeSourceOver;
    GdipGetCompositingMode(graphics, &compositing);
    // Source copy overwrites the target's pixels, alpha included; source over blends them by
    // alpha.
    const CompositingMode wanted =
        options.nBlend != 0 ? CompositingModeSourceOver : CompositingModeSourceCopy;
    if (wanted != compositing) GdipSetCompositingMode(graphics, wanted);
    // Negative values and 255 or more mean no fading, so the matrix is skipped.
    if (options.nOpacity >= 0 && options.nOpacity < 255) {
        // Begins as all zeros, so the diagonal has to be filled to pass colours through unchanged.
        // Only the alpha factor then differs: opacity 51 gives 0.2.
        ColorMatrix matrix{};
        for (int i = 0; i < 5; ++i)
            matrix.m[i][i] = 1;
        matrix.m[3][3] = static_cast<REAL>(options.nOpacity) / 255.0f;
        GdipSetImageAttributesColorMatrix(attributes.pAttributes, ColorAdjustTypeDefault, TRUE,
                                          &matrix, nullptr, ColorMatrixFlagsDefault);
    }
    // The graphics' own modes are put back after the draw, so later draws see them unchanged.
    InterpolationMode interpolation = InterpolationModeDefault;
    PixelOffsetMode offset = PixelOffsetModeDefault;
    GdipGetInterpolationMode(graphics, &interpolation);
    GdipGetPixelOffsetMode(graphics, &offset);
    const SIZE natural = ImageSize(m_pImage);
    // Compares the source part with the whole image; the destination's size plays no role.
    const bool scaled = natural.cx != m_source.width || natural.cy != m_source.height;
    if (options.nInterpolation == 0 || options.nInterpolation == 2) {
        // Mirrored tiles at the edges keep outside pixels out of the filter's reach.
        GdipSetImageAttributesWrapMode(attributes.pAttributes, WrapModeTileFlipXY, 0xFF000000,
                                       FALSE);
        GdipSetInterpolationMode(graphics, options.nInterpolation == 0
                                               ? InterpolationModeNearestNeighbor
                                               : InterpolationModeHighQualityBicubic);
        // Samples at pixel centres, half a pixel away from the default, so enlarged pixels are not
        // shifted towards the top left.
        GdipSetPixelOffsetMode(graphics, PixelOffsetModeHighQuality);
    } else if (options.nInterpolation == 1 && scaled) {
        GdipSetInterpolationMode(graphics, InterpolationModeBicubic);
    }

    RectF to{REAL(destination.x), REAL(destination.y), REAL(destination.width),
             REAL(destination.height)};
    RectF from{REAL(m_source.x), REAL(m_source.y), REAL(m_source.width), REAL(m_source.height)};
    // The plain call takes neither a source rectangle nor attributes: on this path a metafile is
    // drawn whole, and key and opacity do not affect it.
    if (!corrected && bIsMetafile(m_pImage)) {
        GdipDrawImageRect(graphics, m_pImage, to.X, to.Y, to.Width, to.Height);
    } else {
        // Shifts only the local rectangles, so m_source stays the same for the next draw.
        if (corrected) CorrectPlacement(m_pImage, to, from);
        GdipDrawImageRectRect(graphics, m_pImage, to.X, to.Y, to.Width, to.Height, from.X, from.Y,
                              from.Width, from.Height, UnitPixel, attributes.pAttributes, nullptr,
                              nullptr);
    }

    GdipSetInterpolationMode(graphics, interpolation);
    GdipSetPixelOffsetMode(graphics, offset);
    if (wanted != compositing) GdipSetCompositingMode(graphics, compositing);
    if (pageChanged) {
        GdipSetPageUnit(graphics, unit);
        GdipSetPageScale(graphics, scale);
    }
}

IPreparedBitmap* CGdiplusPreparedBitmap::pCreateScaled(void*, const double* size,
                                                       const STPreparedDrawOptions* options) {
    // Requiring at least 1 refuses NaN and keeps the truncated size above zero; the upper limit
    // keeps the conversion to INT defined. A size of 199.6 gives 199 pixels.
    if (size == nullptr || options == nullptr || !(size[0] >= 1) || !(size[1] >= 1) ||
        size[0] > INT32_MAX || size[1] > INT32_MAX)
        return nullptr;
    const INT width = static_cast<INT>(size[0]);
    const INT height = static_cast<INT>(size[1]);
    // Metafiles have no pixels of their own, so they are rendered into ARGB.
    PixelFormat format = PixelFormat32bppARGB;
    if (!bIsMetafile(m_pImage)) GdipGetImagePixelFormat(m_pImage, &format);
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap) != Ok) return nullptr;
    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) {
        GdipDisposeImage(bitmap);
        return nullptr;
    }
    // The options are applied to the new bitmap's pixels here, so key and opacity become part of
    // the result.
    DrawOn(graphics, CDblRect{0, 0, double(width), double(height)}, *options, false);
    GdipDeleteGraphics(graphics);
    auto* scaled = new (std::nothrow)
        CGdiplusPreparedBitmap(bitmap, CDblRect{0, 0, double(width), double(height)}, true);
    if (scaled == nullptr) GdipDisposeImage(bitmap);
    return scaled;
}

ColourValue CGdiplusPreparedBitmap::nGetFirstPixel(uint8_t* alpha) {
    // Opaque black is the answer for metafiles and for pixels that cannot be read.
    ARGB colour = 0xFF000000;
    if (!bIsMetafile(m_pImage)) {
        // The drawn part's top-left pixel: pixel (0, 0) of copies and whole images.
        const INT x = static_cast<INT>(m_source.x);
        const INT y = static_cast<INT>(m_source.y);
        if (GdipBitmapGetPixel(static_cast<GpBitmap*>(m_pImage), x, y, &colour) != Ok)
            colour = 0xFF000000;
    }
    if (alpha != nullptr) *alpha = static_cast<uint8_t>(colour >> 24);
    // Reorders ARGB to red in the low byte: 0xFF112233 returns 0x332211, its alpha going only to
    // the optional output.
    return ColourValue(((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}

void CGdiplusPreparedBitmap::ApplyMirror(CDrawParams* params) {
    if (params == nullptr) return;
    const bool x = params->nGetMirrorX() != 0;
    const bool y = params->nGetMirrorY() != 0;
    if (!x && !y) return;
    // The flip changes the image in place, so a borrowed one is copied first to leave the picture
    // itself unmirrored.
    if (m_nOwnership == 0 && !bCropToOwnCopy()) return;
    // Rotating by 180 degrees mirrors both axes. Adding a horizontal flip undoes the x part, which
    // leaves the vertical mirror alone.
    GdipImageRotateFlip(m_pImage, x && y ? Rotate180FlipNone
                                  : x    ? RotateNoneFlipX
                                         : Rotate180FlipX);
}

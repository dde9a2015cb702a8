// The graphics calls of the flat interface: creation, the DC on the same pixels, modes,
// saved states, the world transform and clipping.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/pixel_format.h"
#include "platform/gdiplus/region_tree.h"
#include "platform/gdiplus/render.h"
#include "platform/gdiplus/startup.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_dc.h"

using namespace qx::gdip;

namespace {

// Every call on a graphics whose DC is held out answers ObjectBusy.
#define QX_USE_GRAPHICS(graphics)                       \
    if ((graphics) == nullptr) return InvalidParameter; \
    GraphicsImpl& g = *Impl(graphics);                  \
    if (g.dcHeld) return ObjectBusy

// Shared by the multiply, translate, scale and rotate calls. The combined matrix is built aside
// and stored only if it can be inverted, so a scale of 0, for instance, answers InvalidParameter
// and leaves the old transform in place. WorldClip and GdipTransformPoints take inverses of
// transforms built on it and rely on this.
GpStatus Transform(GpGraphics* graphics, const Affine& other, GpMatrixOrder order) {
    QX_USE_GRAPHICS(graphics);
    if (order != MatrixOrderPrepend && order != MatrixOrderAppend) return InvalidParameter;
    const Affine result = Combine(g.state.world, other, order == MatrixOrderAppend);
    if (!result.Invertible()) return InvalidParameter;
    g.state.world = result;
    return Ok;
}

// Combines in device space: the tree handed in must already be in device pixels, which is why
// ClipWithWorld transforms first and GdipSetClipHrgn does not.
GpStatus ClipWith(GraphicsImpl& g, const RegionTree& deviceTree, CombineMode mode) {
    if (mode < CombineModeReplace || mode > CombineModeComplement) return InvalidParameter;
    // A null clip stands for an unlimited one, so it is expanded before combining; intersecting
    // with a rectangle then gives that rectangle.
    const RegionTree base = g.state.clip ? g.state.clip : InfiniteTree();
    RegionTree result = CombineTrees(base, deviceTree, mode);
    // An unlimited result goes back to null, the form WorldClip and GdipTranslateClip test for.
    g.state.clip = IsInfiniteTree(result) ? nullptr : result;
    return Ok;
}

// Fixes the shape on the device with the transform of this moment. With a world scale of 2 and no
// other scaling or offset, a left edge of 10 is stored as 20, and a later change of the world
// transform does not move it.
GpStatus ClipWithWorld(GpGraphics* graphics, const RegionTree& worldTree, CombineMode mode) {
    QX_USE_GRAPHICS(graphics);
    return ClipWith(g, TransformTree(worldTree, WorldToDevice(g)), mode);
}

// The way back from ClipWithWorld, but through the transform in force now. An edge stored at
// device 20 under a scale of 2 reads as 10 while that scale lasts, and as 20 once the world
// transform is reset.
RegionTree WorldClip(const GraphicsImpl& g) {
    if (!g.state.clip) return InfiniteTree();
    const Affine m = WorldToDevice(g);
    return TransformTree(g.state.clip, m.Inverse());
}

}  // namespace

QX_GDIP GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    if (graphics == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    // A null handle is not looked up; it ends in the same OutOfMemory as a handle FindDc does not
    // know.
    const qx::gdi::DcObject* object = dc == nullptr ? nullptr : qx::gdi::FindDc(dc);
    if (object == nullptr) return OutOfMemory;
    GraphicsImpl* g = MakeObject<GraphicsImpl>();
    if (g == nullptr) return OutOfMemory;
    g->dc = dc;
    // The DC's origin at this moment stays the graphics' device offset.
    const qx::raster::PointD origin = qx::gdi::ToDevice(*object, 0, 0);
    g->dcOriginX = origin.x;
    g->dcOriginY = origin.y;
    g->state.smoothing = SmoothingModeDefault;
    *graphics = g;
    return Ok;
}

// Keeps a pointer to the bitmap instead of copying its pixels, so the bitmap has to outlive the
// graphics. The resolution, by contrast, is copied once, here.
QX_GDIP GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    if (image == nullptr || graphics == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    BitmapImpl& b = *Impl(image);
    // GDI+ draws on colours, never on indexes.
    if (IsIndexed(b.format)) return OutOfMemory;
    // Pixels handed out by a lock must not be drawn on at the same time; GdipGetDC makes the same
    // test, since a lock may begin after the graphics was created.
    if (b.lock.active) return WrongState;
    GraphicsImpl* g = MakeObject<GraphicsImpl>();
    if (g == nullptr) return OutOfMemory;
    g->bitmap = &b;
    g->dpiX = b.dpiX;
    g->dpiY = b.dpiY;
    g->state.smoothing = SmoothingModeDefault;
    *graphics = g;
    return Ok;
}

QX_GDIP GdipDeleteGraphics(GpGraphics* graphics) {
    if (graphics == nullptr) return InvalidParameter;
    GraphicsImpl* g = Impl(graphics);
    // While a DC is out, the graphics holds the memory DC, the section and the snapshot that
    // GdipReleaseDC needs, so it cannot be freed before that call.
    if (g->dcHeld) return ObjectBusy;
    FreeObject(g);
    return Ok;
}

namespace {

// The device context of a bitmap shows its pixels premultiplied, as GDI's blending reads them,
// with alpha at least 1: GDI writes alpha 0, so a pixel GDI wrote can be told from a
// transparent one it left alone.
uint32_t DcWord(ARGB c) {
    const uint32_t a = c >> 24;
    uint32_t word = std::max<uint32_t>(a, 1) << 24;
    // Adding 127 rounds the division to the nearest value. 0x80FF0000 has alpha 128 and red (255 *
    // 128 + 127) / 255 = 128, giving 0x80800000. With alpha 0 each channel falls to 0, so
    // 0x00123456 becomes the mark 0x01000000.
    for (int shift = 0; shift < 24; shift += 8)
        word |= (((c >> shift) & 0xFF) * a + 127) / 255 << shift;
    return word;
}

// A device-context word that changed back into a straight ARGB colour: alpha 0 was written by
// GDI (opaque); alpha left at the mark of a transparent pixel means a raster operation
// changed its colour (opaque too); any other alpha is a blend's, over the old alpha.
ARGB BitmapColourOf(uint32_t now, uint32_t before) {
    uint32_t a = now >> 24;
    // The mark is the whole word 0x01000000. Alpha 1 alone is not enough, because a nearly
    // transparent white pixel is shown as 0x01010101.
    const bool wasTransparent = (before >> 24) == 1 && (before & 0x00FFFFFFu) == 0;
    // Red written by GDI as 0x00FF0000 returns as 0xFFFF0000. This exit also keeps the division
    // below from meeting 0: past it the alpha is at least 1, and at least 2 wherever the next step
    // takes 1 off.
    if (a == 0 || (wasTransparent && a == 1)) return 0xFF000000u | (now & 0x00FFFFFFu);
    // A blend over the mark of a transparent pixel added up to 1 to the alpha.
    if (wasTransparent && a <= 128) --a;
    ARGB out = a << 24;
    // Undoes the premultiplication, rounding by half the alpha: 128 at alpha 128 gives (128 * 255
    // + 64) / 128 = 255. The cap at 255 matters when a raster operation leaves a channel above its
    // alpha, as the excess would spill into the next channel's bits.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t premultiplied = (now >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a) << shift;
    }
    return out;
}

}  // namespace

// On success the graphics is held: calls that begin with QX_USE_GRAPHICS answer ObjectBusy until
// GdipReleaseDC gets the same handle back. A graphics made from a DC lends that very DC; one made
// from a bitmap builds a memory DC for the purpose.
QX_GDIP GdipGetDC(GpGraphics* graphics, HDC* dc) {
    QX_USE_GRAPHICS(graphics);
    if (dc == nullptr) return InvalidParameter;
    if (g.bitmap == nullptr) {
        g.dcHeld = true;
        g.heldDc = g.dc;
        *dc = g.dc;
        return Ok;
    }
    // A DIB section on a copy of the bitmap's colours; what GDI changes comes back at release.
    BitmapImpl& b = *g.bitmap;
    // The pixels are read below and written back at release, so a caller must not hold them locked
    // meanwhile.
    if (b.lock.active) return WrongState;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = b.width;
    // A negative height makes the section top-down, so its row y is the bitmap's row y.
    info.bmiHeader.biHeight = -b.height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, which lets y * width + x index both the section and the
    // snapshot.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory belongs to the section and goes away with it, so the pointer kept in
    // heldBits is good only until the section is deleted.
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) return OutOfMemory;
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory == nullptr) {
        DeleteObject(section);
        return OutOfMemory;
    }
    auto* pixels = static_cast<uint32_t*>(bits);
    // A failed allocation becomes a status instead of an exception crossing the flat interface,
    // and both GDI objects made so far are deleted first. The graphics is not yet marked as held,
    // so it stays usable.
    try {
        g.heldSnapshot.resize(static_cast<size_t>(b.width) * b.height);
    } catch (...) {
        DeleteDC(memory);
        DeleteObject(section);
        return OutOfMemory;
    }
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const ARGB c = ReadPixel(b.format, b.Row(y), x, b.palette);
            pixels[static_cast<size_t>(y) * b.width + x] = DcWord(c);
        }
    }
    // The snapshot takes the converted words, not the bitmap's own colours, so an equal word at
    // release means GDI left that pixel as it was.
    std::memcpy(g.heldSnapshot.data(), pixels, g.heldSnapshot.size() * 4);
    // The bitmap selected before is remembered because it has to go back in before the section can
    // be deleted.
    g.heldPrevious = SelectObject(memory, section);
    g.heldDc = memory;
    g.heldBitmap = section;
    g.heldBits = pixels;
    g.dcHeld = true;
    // Counted on the bitmap only on this route; GdipReleaseDC takes it down again once.
    ++b.graphicsBusy;
    *dc = memory;
    return Ok;
}

// Checks by hand instead of with QX_USE_GRAPHICS, which would answer ObjectBusy in exactly the
// state this call is meant to end. A second release, or a handle other than the one lent, answers
// InvalidParameter.
QX_GDIP GdipReleaseDC(GpGraphics* graphics, HDC dc) {
    if (graphics == nullptr) return InvalidParameter;
    GraphicsImpl& g = *Impl(graphics);
    if (!g.dcHeld || dc != g.heldDc) return InvalidParameter;
    if (g.bitmap != nullptr) {
        BitmapImpl& b = *g.bitmap;
        // Pixels GDI drew land opaque, blended ones with the blend's alpha; the others keep
        // their exact value.
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                const size_t i = static_cast<size_t>(y) * b.width + x;
                const uint32_t before = g.heldSnapshot[i];
                const uint32_t now = g.heldBits[i];
                // Skipping matters because the trip through DcWord loses detail: 0x00123456 was
                // shown as 0x01000000, and its colour could not be recovered from that word.
                if (now == before) continue;
                WritePixel(b.format, b.Row(y), x, BitmapColourOf(now, before), b.palette);
            }
        }
        // GDI does not delete a bitmap that is still selected into a DC, so the old one is put
        // back first, then the DC and the section go.
        SelectObject(g.heldDc, g.heldPrevious);
        DeleteDC(g.heldDc);
        DeleteObject(g.heldBitmap);
        g.heldSnapshot = {};
        g.heldBits = nullptr;
        g.heldBitmap = nullptr;
        --b.graphicsBusy;
    }
    // Both routes end here; a DC the graphics was created on is merely handed back, not deleted.
    g.heldDc = nullptr;
    g.dcHeld = false;
    return Ok;
}

// Checks for null and for a held DC but does no drawing work; the intention is ignored. The cast
// quiets the warning about the variable the macro declares.
QX_GDIP GdipFlush(GpGraphics* graphics, GpFlushIntention) {
    QX_USE_GRAPHICS(graphics);
    (void)g;
    return Ok;
}

QX_GDIP GdipSetPageUnit(GpGraphics* graphics, GpUnit unit) {
    QX_USE_GRAPHICS(graphics);
    // The lower bound is exclusive: world units cannot describe the page, so UnitDisplay is the
    // first unit accepted.
    if (unit <= UnitWorld || unit > UnitMillimeter) return InvalidParameter;
    g.state.pageUnit = unit;
    return Ok;
}

QX_GDIP GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit) {
    QX_USE_GRAPHICS(graphics);
    if (unit == nullptr) return InvalidParameter;
    *unit = g.state.pageUnit;
    return Ok;
}

QX_GDIP GdipSetPageScale(GpGraphics* graphics, REAL scale) {
    QX_USE_GRAPHICS(graphics);
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative values. A scale of 0 would leave the page transform without an inverse.
    if (!(scale > 0) || !std::isfinite(scale)) return InvalidParameter;
    g.state.pageScale = scale;
    return Ok;
}

QX_GDIP GdipGetPageScale(GpGraphics* graphics, REAL* scale) {
    QX_USE_GRAPHICS(graphics);
    if (scale == nullptr) return InvalidParameter;
    *scale = g.state.pageScale;
    return Ok;
}

QX_GDIP GdipGetDpiX(GpGraphics* graphics, REAL* dpi) {
    QX_USE_GRAPHICS(graphics);
    if (dpi == nullptr) return InvalidParameter;
    *dpi = g.dpiX;
    return Ok;
}

QX_GDIP GdipGetDpiY(GpGraphics* graphics, REAL* dpi) {
    QX_USE_GRAPHICS(graphics);
    if (dpi == nullptr) return InvalidParameter;
    *dpi = g.dpiY;
    return Ok;
}

QX_GDIP GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    QX_USE_GRAPHICS(graphics);
    // The range test also turns away SmoothingModeInvalid, which is -1.
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias8x8) return InvalidParameter;
    g.state.smoothing = mode;
    return Ok;
}

QX_GDIP GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode == nullptr) return InvalidParameter;
    *mode = g.state.smoothing;
    return Ok;
}

QX_GDIP GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode < PixelOffsetModeDefault || mode > PixelOffsetModeHalf) return InvalidParameter;
    g.state.pixelOffset = mode;
    return Ok;
}

QX_GDIP GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode == nullptr) return InvalidParameter;
    *mode = g.state.pixelOffset;
    return Ok;
}

QX_GDIP GdipSetCompositingMode(GpGraphics* graphics, CompositingMode mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode != CompositingModeSourceOver && mode != CompositingModeSourceCopy)
        return InvalidParameter;
    g.state.compositing = mode;
    return Ok;
}

QX_GDIP GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode == nullptr) return InvalidParameter;
    *mode = g.state.compositing;
    return Ok;
}

QX_GDIP GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality quality) {
    QX_USE_GRAPHICS(graphics);
    if (quality < CompositingQualityDefault || quality > CompositingQualityAssumeLinear)
        return InvalidParameter;
    g.state.compositingQuality = quality;
    return Ok;
}

QX_GDIP GdipGetCompositingQuality(GpGraphics* graphics, CompositingQuality* quality) {
    QX_USE_GRAPHICS(graphics);
    if (quality == nullptr) return InvalidParameter;
    *quality = g.state.compositingQuality;
    return Ok;
}

QX_GDIP GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    // The generic qualities stand for particular modes.
    if (mode == InterpolationModeDefault || mode == InterpolationModeLowQuality)
        mode = InterpolationModeBilinear;
    if (mode == InterpolationModeHighQuality) mode = InterpolationModeHighQualityBicubic;
    // The resolved mode is what gets stored, so the getter may differ from what was set: after
    // InterpolationModeHighQuality it reports InterpolationModeHighQualityBicubic.
    g.state.interpolation = mode;
    return Ok;
}

QX_GDIP GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode) {
    QX_USE_GRAPHICS(graphics);
    if (mode == nullptr) return InvalidParameter;
    *mode = g.state.interpolation;
    return Ok;
}

QX_GDIP GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
    QX_USE_GRAPHICS(graphics);
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return InvalidParameter;
    g.state.textHint = hint;
    return Ok;
}

QX_GDIP GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* hint) {
    QX_USE_GRAPHICS(graphics);
    if (hint == nullptr) return InvalidParameter;
    *hint = g.state.textHint;
    return Ok;
}

QX_GDIP GdipSetTextContrast(GpGraphics* graphics, UINT contrast) {
    QX_USE_GRAPHICS(graphics);
    // The argument is unsigned, so a negative number passed by a caller arrives as a huge one and
    // is refused too; 0 to 12 pass.
    if (contrast > 12) return InvalidParameter;
    g.state.textContrast = static_cast<INT>(contrast);
    return Ok;
}

QX_GDIP GdipGetTextContrast(GpGraphics* graphics, UINT* contrast) {
    QX_USE_GRAPHICS(graphics);
    if (contrast == nullptr) return InvalidParameter;
    *contrast = static_cast<UINT>(g.state.textContrast);
    return Ok;
}

// Takes any pair, negative ones included. The origin is part of the state, so saving and restoring
// carry it along.
QX_GDIP GdipSetRenderingOrigin(GpGraphics* graphics, INT x, INT y) {
    QX_USE_GRAPHICS(graphics);
    g.state.originX = x;
    g.state.originY = y;
    return Ok;
}

QX_GDIP GdipGetRenderingOrigin(GpGraphics* graphics, INT* x, INT* y) {
    QX_USE_GRAPHICS(graphics);
    if (x == nullptr || y == nullptr) return InvalidParameter;
    *x = g.state.originX;
    *y = g.state.originY;
    return Ok;
}

QX_GDIP GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state) {
    QX_USE_GRAPHICS(graphics);
    if (state == nullptr) return InvalidParameter;
    try {
        // Copies the whole state, meaning modes, page settings, world transform and clip, under
        // the next token. The token is handed out and the counter raised only after the copy is
        // stored, so a failure changes neither.
        g.saved.emplace_back(g.nextState, g.state);
    } catch (...) {
        return OutOfMemory;
    }
    *state = g.nextState++;
    return Ok;
}

QX_GDIP GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state) {
    QX_USE_GRAPHICS(graphics);
    // The state and every one saved after it are gone; an unknown token changes nothing.
    for (size_t i = g.saved.size(); i-- > 0;) {
        if (g.saved[i].first == state) {
            // The state has to be copied out before the resize destroys its entry. With tokens 1,
            // 2 and 3 saved, restoring 2 leaves only 1; restoring 3 afterwards finds nothing and
            // still answers Ok. The counter is not wound back, so a later save does not take over
            // a dropped token.
            g.state = g.saved[i].second;
            g.saved.resize(i);
            break;
        }
    }
    return Ok;
}

QX_GDIP GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    QX_USE_GRAPHICS(graphics);
    // Holds to the same rule as Transform: a matrix without an inverse is not accepted, and the
    // previous one stays.
    if (matrix == nullptr || !Impl(matrix)->value.Invertible()) return InvalidParameter;
    g.state.world = Impl(matrix)->value;
    return Ok;
}

QX_GDIP GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    QX_USE_GRAPHICS(graphics);
    if (matrix == nullptr) return InvalidParameter;
    Impl(matrix)->value = g.state.world;
    return Ok;
}

QX_GDIP GdipResetWorldTransform(GpGraphics* graphics) {
    QX_USE_GRAPHICS(graphics);
    // Only the world part returns to identity; page unit, page scale and the clip on the device
    // stay as they are.
    g.state.world = Affine{};
    return Ok;
}

QX_GDIP GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix,
                                   GpMatrixOrder order) {
    // Tested here because the matrix is dereferenced before Transform can check the graphics.
    if (matrix == nullptr) return InvalidParameter;
    return Transform(graphics, Impl(matrix)->value, order);
}

// The order decides whether the existing transform acts on the shift. With a world scale of 2 in
// place, a prepended dx of 10 moves drawing by 20 page units, an appended one by 10.
QX_GDIP GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order) {
    return Transform(graphics, Affine::Translation(dx, dy), order);
}

QX_GDIP GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order) {
    return Transform(graphics, Affine::Scaling(sx, sy), order);
}

QX_GDIP GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order) {
    return Transform(graphics, Affine::Rotation(angle), order);
}

QX_GDIP GdipTransformPoints(GpGraphics* graphics, GpCoordinateSpace destination,
                            GpCoordinateSpace source, GpPointF* points, INT count) {
    QX_USE_GRAPHICS(graphics);
    if (points == nullptr || count <= 0) return InvalidParameter;
    if (destination < CoordinateSpaceWorld || destination > CoordinateSpaceDevice ||
        source < CoordinateSpaceWorld || source > CoordinateSpaceDevice) {
        return InvalidParameter;
    }
    // world -(world transform)-> page -(page unit and scale)-> device
    const Affine world = g.state.world;
    // Undoing the world transform and then applying the full one leaves just the page part. With a
    // world scale of 2 and a full scale of 6, the page part is 3.
    const Affine page = Affine{}.Then(world.Inverse()).Then(WorldToDevice(g));
    auto toDevice = [&](CoordinateSpace s) {
        return s == CoordinateSpaceWorld  ? WorldToDevice(g)
               : s == CoordinateSpacePage ? page
                                          : Affine{};
    };
    const Affine from = toDevice(source), to = toDevice(destination);
    // Decided before the loop, so a refusal leaves the caller's array untouched.
    if (!to.Invertible()) return InvalidParameter;
    // Goes through device space: from world to page in the example above is 6 and then 1/3, which
    // gives the world scale of 2.
    const Affine m = from.Then(to.Inverse());
    for (INT i = 0; i < count; ++i) {
        double x, y;
        m.Apply(points[i].X, points[i].Y, &x, &y);
        points[i] = GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)};
    }
    return Ok;
}

QX_GDIP GdipSetClipGraphics(GpGraphics* graphics, GpGraphics* source, CombineMode mode) {
    QX_USE_GRAPHICS(graphics);
    if (source == nullptr) return InvalidParameter;
    const GraphicsImpl& s = *Impl(source);
    // Both clips are kept in device space, so the source's is taken as it stands, whatever world
    // transforms the two graphics have. A source without a clip counts as infinite.
    return ClipWith(g, s.state.clip ? s.state.clip : InfiniteTree(), mode);
}

QX_GDIP GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height,
                        CombineMode mode) {
    return ClipWithWorld(graphics, RectTree(GpRectF{x, y, width, height}), mode);
}

QX_GDIP GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height,
                         CombineMode mode) {
    // REAL is a float, so whole numbers beyond 16777216 may be rounded: 16777217 becomes 16777216.
    return GdipSetClipRect(graphics, static_cast<REAL>(x), static_cast<REAL>(y),
                           static_cast<REAL>(width), static_cast<REAL>(height), mode);
}

QX_GDIP GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode) {
    if (path == nullptr) return InvalidParameter;
    return ClipWithWorld(graphics, PathTree(Impl(path)->data), mode);
}

QX_GDIP GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode) {
    if (region == nullptr) return InvalidParameter;
    // The region's tree is only read; what goes into the clip is a transformed result, and the
    // caller keeps its region.
    return ClipWithWorld(graphics, Impl(region)->root, mode);
}

QX_GDIP GdipSetClipHrgn(GpGraphics* graphics, HRGN hrgn, CombineMode mode) {
    QX_USE_GRAPHICS(graphics);
    if (hrgn == nullptr) return InvalidParameter;
    GpRegion* region = nullptr;
    // The temporary region serves only to get a tree out of the handle. It is deleted below before
    // the result is returned, so a bad combine mode does not leak it.
    const GpStatus status = GdipCreateRegionHrgn(hrgn, &region);
    if (status != Ok) return status;
    // A GDI region is in device pixels already.
    const GpStatus result = ClipWith(g, Impl(region)->root, mode);
    GdipDeleteRegion(region);
    return result;
}

QX_GDIP GdipResetClip(GpGraphics* graphics) {
    QX_USE_GRAPHICS(graphics);
    g.state.clip = nullptr;
    return Ok;
}

QX_GDIP GdipTranslateClip(GpGraphics* graphics, REAL dx, REAL dy) {
    QX_USE_GRAPHICS(graphics);
    // An unlimited clip is the same after any shift, so null stays null.
    if (!g.state.clip) return Ok;
    double x, y;
    // The shift is a distance in world units, not a position, so the transform's own offset must
    // not be added. Under a world scale of 2 with pixels as page units, a dx of 5 moves the clip
    // by 10 pixels.
    WorldToDevice(g).ApplyVector(dx, dy, &x, &y);
    g.state.clip = TransformTree(g.state.clip, Affine::Translation(x, y));
    return Ok;
}

QX_GDIP GdipTranslateClipI(GpGraphics* graphics, INT dx, INT dy) {
    return GdipTranslateClip(graphics, static_cast<REAL>(dx), static_cast<REAL>(dy));
}

QX_GDIP GdipGetClip(GpGraphics* graphics, GpRegion* region) {
    QX_USE_GRAPHICS(graphics);
    if (region == nullptr) return InvalidParameter;
    // Replaces whatever the region held with the clip in current world units; without a clip that
    // is the infinite region.
    Impl(region)->root = WorldClip(g);
    return Ok;
}

QX_GDIP GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect) {
    QX_USE_GRAPHICS(graphics);
    if (rect == nullptr) return InvalidParameter;
    RegionImpl region;
    region.root = WorldClip(g);
    return GdipGetRegionBounds(&region, graphics, rect);
}

QX_GDIP GdipGetClipBoundsI(GpGraphics* graphics, GpRect* rect) {
    if (rect == nullptr) return InvalidParameter;
    GpRectF r{};
    const GpStatus status = GdipGetClipBounds(graphics, &r);
    if (status != Ok) return status;
    *rect = GpRect{static_cast<INT>(std::lround(r.X)), static_cast<INT>(std::lround(r.Y)),
                   static_cast<INT>(std::lround(r.Width)), static_cast<INT>(std::lround(r.Height))};
    return Ok;
}

QX_GDIP GdipIsClipEmpty(GpGraphics* graphics, BOOL* empty) {
    QX_USE_GRAPHICS(graphics);
    if (empty == nullptr) return InvalidParameter;
    RegionImpl region;
    region.root = WorldClip(g);
    return GdipIsEmptyRegion(&region, graphics, empty);
}

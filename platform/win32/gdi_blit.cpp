/*
 * Combines a DC's pixels with its brush and an optional source bitmap under a ternary raster
 * operation, with scaling and mirroring. Blit first reduces the target rectangle to the visible
 * area in surface coordinates, then takes one of two paths: a plain loop when the operation needs
 * no source, or one that maps each target pixel back to the source. On the second path a
 * converter, set up once per blit, turns source values into target values before the operation is
 * applied. Bad surfaces or a missing source give false, while having nothing to draw counts as
 * success.
 */
#include "platform/win32/gdi_blit.h"

#include <cmath>
#include <cstring>

#include "platform/raster/rop.h"

namespace qx::gdi {

namespace {

// Turns source pixel values into destination pixel values.
class SourceConverter {
public:
    // Picks one conversion mode for the whole blit, so the per-pixel work is a single switch. The
    // order of the tests matters: the monochrome rules must win over the general depth rules. The
    // source and destination surface are held by reference and must outlive the converter.
    SourceConverter(const BlitSource& source, const DcObject& dest,
                    const raster::PixelSurface& destSurface)
        : source_(source), dest_(destSurface) {
        const raster::PixelSurface& s = source.surface;
        // Only a 1-bit device bitmap in a memory DC counts as monochrome. A 1-bit DIB section has
        // its own colour table and goes through the colour rules.
        const bool destMono = destSurface.BitsPerPixel() == 1 &&
                              dest.target == DcObject::Target::Memory &&
                              dest.state.bitmap != nullptr && !dest.state.bitmap->dibSection;
        // Monochrome to colour: bit 0 takes the DC's text colour and bit 1 its background colour,
        // both already as destination values.
        if (source.monochrome && !destMono) {
            mode_ = Mode::Lookup;
            lookup_ = {ColourValue(dest, dest.state.textColour),
                       ColourValue(dest, dest.state.bkColour)};
        } else if (destMono && !source.monochrome) {
            mode_ = Mode::ToMonochrome;
            background_ = source.background & 0x00FFFFFF;
        } else if (s.BitsPerPixel() == destSurface.BitsPerPixel() && s.BitsPerPixel() >= 24) {
            // Equal depth is enough only from 24 bits up; below that a value depends on a palette
            // or on masks, which may differ between the surfaces.
            mode_ = Mode::Raw;
        } else if (s.BitsPerPixel() <= 8) {
            mode_ = Mode::Lookup;
            // Converts each possible value once, 256 for an 8-bit source, instead of once per
            // pixel. A monochrome source gets here only when the destination is monochrome too, so
            // its bits pass through unchanged.
            const size_t count = size_t{1} << s.BitsPerPixel();
            lookup_.resize(count);
            for (size_t i = 0; i < count; ++i) {
                lookup_[i] = source.monochrome
                                 ? static_cast<uint32_t>(i)
                                 : destSurface.FromColour(s.ToColour(static_cast<uint32_t>(i)));
            }
        } else {
            mode_ = Mode::Colour;
        }
    }

    bool Raw() const { return mode_ == Mode::Raw; }

    uint32_t Convert(uint32_t value) const {
        switch (mode_) {
            case Mode::Raw:
                return value;
            case Mode::Lookup:
                return value < lookup_.size() ? lookup_[value] : 0;
            case Mode::ToMonochrome:
                // Pixels of the source's background colour become 1 and all others 0. The top byte
                // is masked off on both sides so that it cannot spoil the match.
                return (source_.surface.ToColour(value) & 0x00FFFFFF) == background_ ? 1u : 0u;
            case Mode::Colour:
                return dest_.FromColour(source_.surface.ToColour(value));
        }
        return value;
    }

    // The average colour of a block of source pixels, as a destination value (halftone).
    uint32_t Average(int x0, int y0, int x1, int y1) const {
        uint64_t r = 0, g = 0, b = 0, n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const COLORREF c = source_.surface.ToColour(source_.surface.Get(x, y));
                r += GetRValue(c);
                g += GetGValue(c);
                b += GetBValue(c);
                ++n;
            }
        }
        if (n == 0) return 0;
        // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3, where
        // plain division would give 2. The check above keeps an empty block from dividing by zero.
        return dest_.FromColour(RGB((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
    }

private:
    enum class Mode { Raw, Lookup, ToMonochrome, Colour };
    const BlitSource& source_;
    const raster::PixelSurface& dest_;
    Mode mode_ = Mode::Colour;
    std::vector<uint32_t> lookup_;
    COLORREF background_ = 0;
};

}  // namespace

bool Blit(DcObject& dest, const raster::Box& destBox, bool mirrorX, bool mirrorY,
          const BlitSource* source, DWORD rop) {
    const raster::PixelSurface surface = dest.Surface();
    if (!surface.Valid()) return false;
    // The operation's index sits in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC, the value
    // tested further down.
    const uint32_t code = (rop >> 16) & 0xFF;
    const bool usesSource = raster::Rop3UsesSource(code);
    const bool usesPattern = raster::Rop3UsesPattern(code);
    if (usesSource && source == nullptr) return false;
    if (destBox.Empty()) return true;

    raster::Paint pattern = raster::Paint::Solid(0);
    const bool hasPattern = usesPattern && BrushPaint(dest, dest.state.brush, &pattern);
    // A null brush draws no pattern.
    if (usesPattern && !hasPattern) return true;

    // The visible region is applied in DC coordinates, so it must come before the shift by the
    // origin; the surface bounds are in surface coordinates and must come after it. From here on x
    // and y are surface positions.
    raster::Region area(destBox);
    area.Intersect(VisibleRegion(dest));
    area.Offset(dest.origin.x, dest.origin.y);
    area.Intersect(surface.Bounds());
    if (area.Empty()) return true;
    const int destX = destBox.left + dest.origin.x;
    const int destY = destBox.top + dest.origin.y;
    const int destW = destBox.Width();
    const int destH = destBox.Height();
    // The raster operation works on 32-bit words, and an inverting one also sets bits above the
    // pixel's depth. The mask removes them before storing.
    const uint32_t mask = surface.ValueMask();

    if (!usesSource) {
        for (const pixman_box32_t& b : area.Boxes()) {
            for (int y = b.y1; y < b.y2; ++y) {
                for (int x = b.x1; x < b.x2; ++x) {
                    uint32_t p = 0;
                    if (hasPattern) pattern.At(x, y, &p);
                    const uint32_t d = surface.Get(x, y);
                    surface.Set(x, y, raster::ApplyRop3(code, p, 0, d) & mask);
                }
            }
        }
        return true;
    }

    if (!source->surface.Valid()) return false;
    // A blit within one surface (scrolling) reads a copy, so that rows it writes are not read
    // again as source.
    std::vector<uint8_t> copy;
    raster::PixelSurface src = source->surface;
    // The same first row address means the same pixels. The copy is made even if the two
    // rectangles do not overlap.
    if (src.Row(0) == surface.Row(0)) {
        const raster::PixelSurface& s = source->surface;
        copy.resize(static_cast<size_t>(s.Stride()) * s.Height());
        for (int y = 0; y < s.Height(); ++y) {
            std::memcpy(copy.data() + static_cast<size_t>(y) * s.Stride(), s.Row(y),
                        static_cast<size_t>(s.Stride()));
        }
        src = raster::PixelSurface(copy.data(), s.Width(), s.Height(), s.BitsPerPixel(), true,
                                   s.Palette());
    }
    SourceConverter convert(*source, dest, surface);
    const int srcW = source->width < 0 ? -source->width : source->width;
    const int srcH = source->height < 0 ? -source->height : source->height;
    // A negative extent runs left from x. With x 50 and width -20, the source starts at 30, is 20
    // wide and is read mirrored.
    const int srcX = source->width < 0 ? source->x + source->width : source->x;
    const int srcY = source->height < 0 ? source->y + source->height : source->y;
    // Toggled rather than set, so a mirrored source on a mirrored destination comes out the right
    // way round.
    if (source->width < 0) mirrorX = !mirrorX;
    if (source->height < 0) mirrorY = !mirrorY;
    if (srcW == 0 || srcH == 0) return true;
    const bool stretch = srcW != destW || srcH != destH;
    // Shrinking drops source pixels; these modes fold them in instead: HALFTONE averages the
    // block a destination pixel covers, BLACKONWHITE ANDs it (black wins), WHITEONBLACK ORs it.
    const bool shrinking = stretch && (srcW > destW || srcH > destH);
    // Folding starts as soon as either axis shrinks. Enlarging, and the remaining stretch mode,
    // use the nearest source pixel.
    const int stretchMode = dest.state.stretchMode;
    const bool halftone = shrinking && stretchMode == HALFTONE;
    const bool folded = shrinking && (stretchMode == BLACKONWHITE || stretchMode == WHITEONBLACK);

    // Source coordinate for a destination column or row (nearest pixel centre).
    auto sourceAt = [](int offset, int destSize, int srcStart, int srcSize, bool mirror) {
        // Takes the source pixel under the middle of the destination pixel. Stretching 2 to 4
        // yields 0, 0, 1, 1, and shrinking 4 to 2 yields 1 and 3. Mirroring counts the offset from
        // the far end.
        const int64_t i = mirror ? destSize - 1 - offset : offset;
        return srcStart +
               static_cast<int>(((2 * i + 1) * srcSize) / (2 * static_cast<int64_t>(destSize)));
    };

    for (const pixman_box32_t& b : area.Boxes()) {
        for (int y = b.y1; y < b.y2; ++y) {
            const int sy = sourceAt(y - destY, destH, srcY, srcH, mirrorY);
            // Rows and columns that fall outside the source leave the destination as it was.
            if (sy < 0 || sy >= src.Height()) continue;
            // Unstretched SRCCOPY between like surfaces copies whole runs.
            if (!stretch && !mirrorX && code == 0xCC && convert.Raw() &&
                src.BitsPerPixel() == surface.BitsPerPixel()) {
                int x0 = b.x1, x1 = b.x2;
                const int sx0 = srcX + (x0 - destX);
                // Skips the columns that lie left of the source: if the first would read column
                // -3, the run starts 3 pixels later. The right end is cut the same way, so with
                // destX 110, srcX 20 and a source 50 wide it stops at 140.
                const int shift = std::max(0, -sx0);
                x0 += shift;
                x1 = std::min(x1, destX + (src.Width() - srcX));
                if (x1 > x0) {
                    // Raw mode implies at least 24 bits, so a pixel is a whole number of bytes.
                    // Vertical mirroring needs no special care, since sy already names the right
                    // row.
                    const int bytes = surface.BitsPerPixel() / 8;
                    std::memmove(surface.Row(y) + static_cast<int64_t>(x0) * bytes,
                                 src.Row(sy) + static_cast<int64_t>(srcX + (x0 - destX)) * bytes,
                                 static_cast<size_t>(x1 - x0) * bytes);
                }
                continue;
            }
            for (int x = b.x1; x < b.x2; ++x) {
                const int sx = sourceAt(x - destX, destW, srcX, srcW, mirrorX);
                if (sx < 0 || sx >= src.Width()) continue;
                uint32_t s;
                if (halftone || folded) {
                    // The block of source pixels this destination pixel covers.
                    const int i = mirrorX ? destW - 1 - (x - destX) : x - destX;
                    const int j = mirrorY ? destH - 1 - (y - destY) : y - destY;
                    // The start rounds down and the end rounds up, so a partly covered source
                    // pixel counts in both neighbours. Shrinking 5 columns to 2 gives blocks 0 to
                    // 2 and 2 to 4, sharing column 2.
                    int bx0 = srcX + static_cast<int>(static_cast<int64_t>(i) * srcW / destW);
                    int bx1 = srcX + static_cast<int>(
                                         (static_cast<int64_t>(i + 1) * srcW + destW - 1) / destW);
                    int by0 = srcY + static_cast<int>(static_cast<int64_t>(j) * srcH / destH);
                    int by1 = srcY + static_cast<int>(
                                         (static_cast<int64_t>(j + 1) * srcH + destH - 1) / destH);
                    bx0 = std::max(bx0, 0);
                    by0 = std::max(by0, 0);
                    // Keeps the block at least one pixel wide before cutting it to the source's
                    // edge.
                    bx1 = std::min(std::max(bx1, bx0 + 1), src.Width());
                    by1 = std::min(std::max(by1, by0 + 1), src.Height());
                    if (halftone) {
                        s = convert.Average(bx0, by0, bx1, by1);
                    } else {
                        const bool isAnd = stretchMode == BLACKONWHITE;
                        // Starts from the value that leaves the first pixel unchanged: all ones
                        // for AND, zero for OR.
                        s = isAnd ? ~uint32_t{0} : 0;
                        for (int by = by0; by < by1; ++by) {
                            for (int bx = bx0; bx < bx1; ++bx) {
                                // Folding combines converted destination values, not source
                                // values, so with AND a pure red and a pure green pixel give
                                // black.
                                const uint32_t v = convert.Convert(src.Get(bx, by));
                                s = isAnd ? s & v : s | v;
                            }
                        }
                    }
                } else {
                    s = convert.Convert(src.Get(sx, sy));
                }
                // A plain copy depends on neither pattern nor destination, so reading both is
                // skipped.
                if (code == 0xCC) {
                    surface.Set(x, y, s & mask);
                    continue;
                }
                uint32_t p = 0;
                if (hasPattern) pattern.At(x, y, &p);
                const uint32_t d = surface.Get(x, y);
                surface.Set(x, y, raster::ApplyRop3(code, p, s, d) & mask);
            }
        }
    }
    return true;
}

}  // namespace qx::gdi

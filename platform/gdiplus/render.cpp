/*
 * Paints fills, strokes, images, regions and clears onto a bitmap or a device context. Most
 * drawing calls work out a device-space box and a mask-making callback and hand both to PaintMask,
 * which finds the writable pixels, sets up a colour source, has the mask rendered for just those
 * pixels and composites the two. Region fills and clears take whole pixels and skip the mask.
 * World coordinates pass through WorldToDevice and then PixelOffset, and box, mask, clip and
 * shader must agree on both or they drift apart. The graphics state is read afresh on each call.
 */
#include "platform/gdiplus/render.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdiplus/path_geometry.h"
#include "platform/gdiplus/pixel_format.h"
#include "platform/raster/shape_raster.h"
#include "platform/win32/gdi_dc.h"

namespace qx::gdip {

namespace {

// Cairo's fixed-point coordinates end near 2^23.
constexpr double kCoordinateLimit = 4.0e6;
// The largest box of a region that has no bounds.
constexpr int32_t kInfinite = 1 << 22;

// Keeps a coordinate inside what Cairo's fixed point can hold, and inside int32 range for the
// casts that follow. NaN needs its own test because std::clamp would hand it straight back;
// infinities end at the limit.
double Clamp(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// Disjoint boxes give an inverted result, not a normalised empty one: 0..10 against 20..30 yields
// left 20, right 10. Callers must cope with right below left.
raster::Box Intersect(const raster::Box& a, const raster::Box& b) {
    return raster::Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
}

// Lets unique_ptr drop the Cairo reference on each return path of RenderMask, the early failures
// included.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// ---- What a graphics draws on ----
class Canvas {
public:
    // A bitmap wins over a DC: when one is set the DC handle isn't even looked up. If the DC isn't
    // found or its surface is unusable, the box and visible region stay empty and Valid() answers
    // false, so callers must ask before painting.
    explicit Canvas(GraphicsImpl& graphics) {
        if (graphics.bitmap != nullptr) {
            bitmap_ = graphics.bitmap;
            box_ = raster::Box{0, 0, bitmap_->width, bitmap_->height};
            visible_ = raster::Region(box_);
            return;
        }
        dc_ = gdi::FindDc(graphics.dc);
        if (dc_ == nullptr) return;
        surface_ = dc_->Surface();
        if (!surface_.Valid()) return;
        box_ = dc_->DeviceBox();
        visible_ = gdi::VisibleRegion(*dc_);
        // The surface bounds are moved into DC coordinates, where the visible region lives: with
        // an origin of 10, a surface spanning 0..100 becomes -10..90. After the intersection,
        // adding the origin back in Read and Write lands on the surface.
        raster::Region onSurface(surface_.Bounds());
        onSurface.Offset(-dc_->origin.x, -dc_->origin.y);
        visible_.Intersect(onSurface);
    }

    bool Valid() const { return bitmap_ != nullptr || surface_.Valid(); }
    BitmapImpl* Bitmap() const { return bitmap_; }
    const raster::Box& Box() const { return box_; }
    const raster::Region& Visible() const { return visible_; }

    // Does no bounds check of its own, so x and y must come from Visible(). Coordinates are canvas
    // ones; the DC origin is added here, not by the caller.
    Premul Read(int x, int y) const {
        if (bitmap_ != nullptr) {
            const uint8_t* row = bitmap_->Row(y);
            // Stored premultiplied already, so the bytes are taken as they are; going through
            // ToPremul would multiply by alpha twice.
            if (bitmap_->format == PixelFormat32bppPARGB) {
                const uint8_t* p = row + 4 * x;
                return FromPremulArgb(MakeArgb(p[3], p[2], p[1], p[0]));
            }
            return ToPremul(ReadPixel(bitmap_->format, row, x, bitmap_->palette));
        }
        // A COLORREF holds red in its low byte, hence the shifts of 0, 8 and 16 for red, green and
        // blue. Alpha is set to 255 because a DC pixel counts as opaque.
        const COLORREF c = surface_.ToColour(surface_.Get(x + dc_->origin.x, y + dc_->origin.y));
        return ToPremul(MakeArgb(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }

    // The counterpart of Read, with the same precondition on x and y. What Read returns for a
    // pixel is in the same premultiplied form that is expected here.
    void Write(int x, int y, const Premul& p) const {
        if (bitmap_ != nullptr) {
            uint8_t* row = bitmap_->Row(y);
            if (bitmap_->format == PixelFormat32bppPARGB) {
                const uint32_t v = ToPremulArgb(p);
                uint8_t* q = row + 4 * x;
                q[0] = BlueOf(v);
                q[1] = GreenOf(v);
                q[2] = RedOf(v);
                q[3] = AlphaOf(v);
                return;
            }
            WritePixel(bitmap_->format, row, x, FromPremul(p), bitmap_->palette);
            return;
        }
        // A DC's pixels have no alpha: the colour lands as if over opaque pixels.
        const ARGB c = FromPremul(p);
        const COLORREF colour = RGB(RedOf(c), GreenOf(c), BlueOf(c));
        uint32_t value = surface_.FromColour(colour);
        // The top byte of a 32-bit pixel is filled in as opaque, so that code which later takes it
        // for alpha doesn't see a transparent pixel.
        if (surface_.BitsPerPixel() == 32) value |= 0xFF000000u;
        surface_.Set(x + dc_->origin.x, y + dc_->origin.y, value);
    }

private:
    // Neither pointer is owned. At most one of them is set, and it has to outlive the canvas,
    // which is made and dropped within a single drawing call.
    BitmapImpl* bitmap_ = nullptr;
    gdi::DcObject* dc_ = nullptr;
    // Addressed in surface coordinates, whereas box_ and visible_ use canvas coordinates; the two
    // differ by the DC origin.
    raster::PixelSurface surface_;
    raster::Box box_{};
    raster::Region visible_;
};

// ---- Coverage ----
struct Mask {
    // The device pixels covered. Pixel (x, y) has its coverage at (y - box.top) * stride + (x -
    // box.left), from 0 for untouched to 255 for fully covered.
    raster::Box box{};
    int stride = 0;                 // bytes from one row of coverage to the next
    std::vector<uint8_t> coverage;  // stride x box height
};

// Appends to whatever path the context already holds and neither fills nor strokes. Points are
// transformed here and not by Cairo, so the context should carry no more than the mask's
// translation when this is called. `types` must be as long as `points`.
void AddPath(cairo_t* cr, const PathData& path, const Affine& m, double offset) {
    const auto& pts = path.points;
    const auto& types = path.types;
    auto at = [&](size_t i, double* x, double* y) {
        m.Apply(pts[i].X, pts[i].Y, x, y);
        *x = Clamp(*x + offset);
        *y = Clamp(*y + offset);
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        const BYTE type = types[i] & PathPointTypePathTypeMask;
        double x, y;
        at(i, &x, &y);
        if (type == PathPointTypeStart) {
            // Three consecutive points make one curve: two controls and the end. A Bezier point
            // without two more behind it drops to the line case, which keeps the reads inside the
            // array.
            cairo_move_to(cr, x, y);
        } else if (type == PathPointTypeBezier && i + 2 < pts.size()) {
            double x2, y2, x3, y3;
            at(i + 1, &x2, &y2);
            at(i + 2, &x3, &y3);
            cairo_curve_to(cr, x, y, x2, y2, x3, y3);
            i += 2;
        } else {
            cairo_line_to(cr, x, y);
        }
        // Has to come after the curve case has moved i on, since the close flag of a curve sits on
        // its last point.
        if (types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
    }
}

// Bounds the points of the path, control points included. A Bezier curve stays within the hull of
// its control points, so no flattening is needed. The spare pixels leave room for rounding and
// antialiased edges: x from 10.2 to 20.7 without a margin gives 9..23. The transform and offset
// must be those given to AddPath, or the shape is cut off.
raster::Box PathBox(const PathData& path, const Affine& m, double offset, double margin) {
    if (path.points.empty()) return raster::Box{};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const GpPointF& p : path.points) {
        double x, y;
        m.Apply(p.X, p.Y, &x, &y);
        x = Clamp(x + offset);
        y = Clamp(y + offset);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return raster::Box{static_cast<int32_t>(std::floor(minX - margin)) - 1,
                       static_cast<int32_t>(std::floor(minY - margin)) - 1,
                       static_cast<int32_t>(std::ceil(maxX + margin)) + 2,
                       static_cast<int32_t>(std::ceil(maxY + margin)) + 2};
}

// Sets up a zeroed 8-bit surface over the mask's own storage and lets `draw` paint on it in device
// coordinates. False means that the memory or the surface couldn't be had, which PaintMask reports
// as OutOfMemory. An empty box succeeds with no coverage at all.
bool RenderMask(const raster::Box& box, bool antialias, const std::function<void(cairo_t*)>& draw,
                Mask* mask) {
    mask->box = box;
    if (box.Empty()) return true;
    // Cairo draws straight into the mask's rows.
    mask->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, box.Width());
    if (mask->stride <= 0) return false;
    try {
        mask->coverage.assign(static_cast<size_t>(mask->stride) * box.Height(), 0);
    } catch (...) {
        return false;
    }
    // The surface borrows the vector's buffer, so `coverage` must not be resized until the surface
    // is gone.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
        mask->coverage.data(), CAIRO_FORMAT_A8, box.Width(), box.Height(), mask->stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        cairo_set_antialias(cr.get(), antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        // Moves the box's corner to the surface's (0, 0), so `draw` can use device coordinates
        // unchanged.
        cairo_translate(cr.get(), -box.left, -box.top);
        draw(cr.get());
    }
    // The context is released by the closing scope first; the flush then makes sure that pending
    // drawing has reached the vector before anyone reads it.
    cairo_surface_flush(surface.get());
    return true;
}

// Modes not listed here render with Cairo's antialiasing off, where a pixel is either fully
// covered or not at all. StrokePath also uses the answer to choose its pixel-walking route.
bool Antialiased(const GraphicsImpl& g) {
    const SmoothingMode m = g.state.smoothing;
    return m == SmoothingModeAntiAlias || m == SmoothingModeAntiAlias8x8 ||
           m == SmoothingModeHighQuality;
}

// The pixels the graphics may write: its canvas, the DC's clip and the graphics clip.
raster::Region Drawable(const GraphicsImpl& g, const Canvas& canvas) {
    raster::Region area = canvas.Visible();
    // No clip tree means no restriction. The tree is resolved with an identity transform, so its
    // coordinates are taken as device ones and a later change of the world transform doesn't move
    // the clip.
    if (g.state.clip) {
        area.Intersect(RegionPixels(g.state.clip, Affine{}, PixelOffset(g), canvas.Box()));
    }
    return area;
}

// ---- Brush colours ----
double BlendFactor(const Blend& blend, double t) {
    // Piecewise linear lookup, with positions in ascending order and one for each factor. Factors
    // 0, 1, 0 at positions 0, 0.5, 1 turn t = 0.25 into 0.5. Parameters before the first or after
    // the last position take the end factor, and fewer than two factors leave t as it is.
    const auto& f = blend.factors;
    const auto& p = blend.positions;
    if (f.size() < 2) return t;
    if (t <= p.front()) return f.front();
    for (size_t i = 1; i < f.size(); ++i) {
        if (t <= p[i]) {
            const double span = p[i] - p[i - 1];
            const double k = span > 0 ? (t - p[i - 1]) / span : 1;
            return f[i - 1] + (f[i] - f[i - 1]) * k;
        }
    }
    return f.back();
}

// Mixes each channel, alpha included, on plain values that aren't premultiplied. One operand is
// turned into a double before subtracting, as unsigned arithmetic would wrap when the channel
// falls: 200 to 100 at k = 0.25 gives 175. The clamp absorbs a k slightly outside 0..1.
ARGB Lerp(ARGB a, ARGB b, double k) {
    auto mix = [k](uint32_t x, uint32_t y) {
        return static_cast<uint32_t>(
            std::clamp(std::lround(x + (static_cast<double>(y) - x) * k), 0L, 255L));
    };
    return MakeArgb(mix(AlphaOf(a), AlphaOf(b)), mix(RedOf(a), RedOf(b)),
                    mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

// Same lookup as BlendFactor, but the stops hold colours. It reads the first entries unasked, so
// both lists must be filled and of equal length; BlendColour calls it with two colours or more.
ARGB PresetColour(const PresetBlend& preset, double t) {
    const auto& c = preset.colours;
    const auto& p = preset.positions;
    if (t <= p.front()) return c.front();
    for (size_t i = 1; i < c.size(); ++i) {
        if (t <= p[i]) {
            const double span = p[i] - p[i - 1];
            return Lerp(c[i - 1], c[i], span > 0 ? (t - p[i - 1]) / span : 1);
        }
    }
    return c.back();
}

// Folds a gradient parameter into [0, 1] as the wrap mode repeats it.
double Wrap(double t, GpWrapMode wrap) {
    // Tiling keeps the fractional part, also for negative values: 2.25 gives 0.25 and -0.25 gives
    // 0.75.
    if (wrap == WrapModeClamp) return std::clamp(t, 0.0, 1.0);
    if (wrap == WrapModeTile) return t - std::floor(t);
    // The flipping modes repeat with period 2, the second half running backwards: 1.25 gives 0.75
    // and -0.25 gives 0.25. A flip along either axis ends up here, so the caller decides which
    // axis it means.
    const double u = t - 2 * std::floor(t / 2);
    return u <= 1 ? u : 2 - u;
}

// Preset colours, when there are at least two, replace both the end colours and the blend factors.
ARGB BlendColour(const BrushImpl& b, ARGB from, ARGB to, double t) {
    if (b.preset.colours.size() >= 2) return PresetColour(b.preset, t);
    return Lerp(from, to, BlendFactor(b.blend, t));
}

// Where the ray from the centre through `p` leaves the boundary: the fraction of the way
// from the centre that `p` is at, and the colour of the boundary there.
bool PathGradientAt(const BrushImpl& b, double x, double y, double* fraction, ARGB* edgeColour) {
    const auto& pts = b.boundary;
    const size_t n = pts.size();
    // Fewer than three points enclose nothing, so there is no colour to give.
    if (n < 3) return false;
    const double cx = b.centre.X, cy = b.centre.Y;
    const double dx = x - cx, dy = y - cy;
    // At the centre itself the ray has no direction, so the answer is set by hand: fraction 0,
    // which the caller turns into the centre colour's end of the gradient.
    if (dx == 0 && dy == 0) {
        *fraction = 0;
        *edgeColour = b.surround.empty() ? b.centreColour : b.surround.front();
        return true;
    }
    double bestS = INFINITY;
    // Tries each edge, the closing one from last point to first included. With centre (0, 0),
    // point (1, 0) and an edge from (4, -2) to (4, 2): denom is 4, s is 4 and u is 0.5, so the
    // point is a quarter of the way out and the edge colour is midway between the two corners'
    // colours.
    for (size_t i = 0; i < n; ++i) {
        const GpPointF a = pts[i], c = pts[(i + 1) % n];
        const double ex = c.X - a.X, ey = c.Y - a.Y;
        const double denom = dx * ey - dy * ex;
        // The ray runs along the edge or parallel to it, so there is no single crossing; dividing
        // would blow up.
        if (std::fabs(denom) < 1e-12) continue;
        // centre + s (dx, dy) = a + u (ex, ey)
        const double ax = a.X - cx, ay = a.Y - cy;
        const double s = (ax * ey - ay * ex) / denom;
        const double u = (ax * dy - ay * dx) / denom;
        // Crossings behind the centre are dropped. The slack on u keeps a ray that goes exactly
        // through a corner from slipping between the two edges that meet there.
        if (s <= 0 || u < -1e-9 || u > 1 + 1e-9) continue;
        // On a boundary that bends back, the ray may cross several edges; the crossing nearest the
        // centre counts.
        if (s < bestS) {
            bestS = s;
            // Corners beyond the end of the surround list reuse its last colour; an empty list
            // counts as opaque white.
            const auto colourOf = [&b](size_t k) {
                if (b.surround.empty()) return ARGB{0xFFFFFFFF};
                return b.surround[std::min(k, b.surround.size() - 1)];
            };
            *edgeColour = Lerp(colourOf(i), colourOf((i + 1) % n), std::clamp(u, 0.0, 1.0));
        }
    }
    // No crossing at all, which can happen when the centre lies outside the boundary.
    if (!std::isfinite(bestS)) return false;
    // s is the multiple of (dx, dy) that reaches the boundary.
    *fraction = 1 / bestS;
    // A point past the boundary isn't painted; the slack keeps points exactly on it in. The
    // outputs are already written by then, so they mean something only when true is returned.
    return *fraction <= 1 + 1e-9;
}

}  // namespace

// Takes a point in the brush's own space, after the device transform has been undone. False means
// that the brush has no colour there and the pixel is to be left alone, as outside the boundary of
// a clamped path gradient.
bool GradientColour(const BrushImpl& b, double x, double y, ARGB* colour) {
    if (b.type == BrushTypeLinearGradient) {
        // The brush carries its gradient as a linear function of x and y, so one sum gives the
        // position along the gradient before wrapping.
        const double t = Wrap(b.tx * x + b.ty * y + b.t0, b.wrap);
        *colour = BlendColour(b, b.colours[0], b.colours[1], t);
        return true;
    }
    // Tiling wrap modes repeat the brush's bounding rectangle, flipped as they say.
    if (b.wrap != WrapModeClamp && !b.boundary.empty()) {
        // The repeated tile is the box around the boundary points, not the boundary's outline.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const GpPointF& p : b.boundary) {
            x0 = std::min<double>(x0, p.X);
            x1 = std::max<double>(x1, p.X);
            y0 = std::min<double>(y0, p.Y);
            y1 = std::max<double>(y1, p.Y);
        }
        const bool flipX = b.wrap == WrapModeTileFlipX || b.wrap == WrapModeTileFlipXY;
        const bool flipY = b.wrap == WrapModeTileFlipY || b.wrap == WrapModeTileFlipXY;
        // Folds x back into the tile. For a tile of 10..30, x = 35 is at 1.25: plain tiling takes
        // it to 15, flipping to 25. A tile without width is skipped, which avoids dividing by
        // zero.
        if (x1 > x0)
            x = x0 +
                Wrap((x - x0) / (x1 - x0), flipX ? WrapModeTileFlipX : WrapModeTile) * (x1 - x0);
        // The same for y. The flip mode passed on is the X one on purpose: to Wrap it just means
        // mirrored, whatever the axis.
        if (y1 > y0)
            y = y0 +
                Wrap((y - y0) / (y1 - y0), flipY ? WrapModeTileFlipX : WrapModeTile) * (y1 - y0);
    }
    double fraction = 0;
    ARGB edge = 0;
    if (!PathGradientAt(b, x, y, &fraction, &edge)) return false;
    // Positions run from the boundary (0) to the centre (1); the focus scales widen the
    // centre colour's area.
    double t = 1 - std::min(fraction, 1.0);
    // The two focus scales are averaged into one. With focus 0.5 the ramp is finished halfway in:
    // t = 0.25 becomes 0.5, and from 0.5 on the centre colour is reached. Focus 1 is taken apart
    // because 1 - focus would be a zero divisor.
    const double focus = std::clamp((b.focusX + b.focusY) / 2.0, 0.0, 1.0);
    if (focus > 0) t = focus >= 1 ? 1 : std::min(1.0, t / (1 - focus));
    *colour = BlendColour(b, edge, b.centreColour, t);
    return true;
}

namespace {

// The colour a brush (or an image) gives a device pixel.
class Shader {
public:
    // Exactly one of `brush` and `image` is expected to be set; both are kept as bare pointers and
    // must outlive the shader. The constructor chains texel or brush space to world to device and
    // stores the inverse, so that At can go from a pixel back to its colour.
    Shader(const GraphicsImpl& g, const BrushImpl* brush, const ImageSampling* image)
        : brush_(brush), image_(image), offset_(PixelOffset(g)) {
        originX_ = g.state.originX;
        originY_ = g.state.originY;
        Affine toDevice = WorldToDevice(g);
        if (image != nullptr) toDevice = image->texelToWorld.Then(toDevice);
        // Solid and hatch brushes never go through the inverse, so their own transform is left out
        // and can't make the shader invalid.
        if (brush != nullptr && brush->type != BrushTypeSolidColor &&
            brush->type != BrushTypeHatchFill) {
            toDevice = brush->transform.Then(toDevice);
        }
        // Without an inverse, for instance with a scale of zero, no pixel can be traced back.
        // fromDevice_ then stays unset, so Valid() must be checked before sampling.
        valid_ = toDevice.Invertible();
        if (valid_) fromDevice_ = toDevice.Inverse();
        nearest_ = g.state.interpolation == InterpolationModeNearestNeighbor;
        const InterpolationMode mode = g.state.interpolation;
        if (valid_ && image != nullptr &&
            (mode == InterpolationModeHighQualityBicubic ||
             mode == InterpolationModeHighQualityBilinear)) {
            // The number of samples along an axis is the texels one device pixel spans there. An
            // image shrunk to a third steps 3 texels per pixel and takes 3 samples. The small
            // subtraction stops a rounding error from making that 4, and the cap of 16 bounds the
            // cost at 256 samples a pixel.
            const auto count = [](double texels) {
                return static_cast<int>(std::clamp(std::ceil(texels - 1e-9), 1.0, 16.0));
            };
            samplesU_ = count(std::fabs(fromDevice_.m11) + std::fabs(fromDevice_.m21));
            samplesV_ = count(std::fabs(fromDevice_.m12) + std::fabs(fromDevice_.m22));
        }
    }

    bool Valid() const { return valid_; }
    // The one colour of a solid brush.
    bool Solid(ARGB* colour) const {
        // The image is tested first because brush_ is null while an image is drawn. Gradient()
        // relies on the same order.
        if (image_ != nullptr || brush_->type != BrushTypeSolidColor) return false;
        *colour = brush_->colour;
        return true;
    }

    // A gradient brush: a colour per pixel, from the brush alone.
    bool Gradient() const {
        return image_ == nullptr &&
               (brush_->type == BrushTypeLinearGradient || brush_->type == BrushTypePathGradient);
    }

    // False tells the compositor to leave the pixel untouched, which isn't the same as a
    // transparent colour: under source copy, a transparent colour would erase what is there.
    bool At(int x, int y, Premul* out) const {
        ARGB c = 0;
        if (image_ != nullptr) {
            if (!Sample(x, y, &c)) return false;
        } else {
            switch (brush_->type) {
                case BrushTypeSolidColor:
                    c = brush_->colour;
                    break;
                case BrushTypeHatchFill:
                    // The pattern hangs on the device pixel grid, shifted by the rendering origin,
                    // so it neither scales nor turns with the world transform.
                    c = Hatch(x - originX_, y - originY_) ? brush_->fore : brush_->back;
                    break;
                case BrushTypeTextureFill:
                    if (!Sample(x, y, &c)) return false;
                    break;
                default: {
                    double bx, by;
                    // Starts from the pixel's centre and takes off the offset that AddPath put on
                    // the shape's points, so that gradient and outline line up under either pixel
                    // offset mode.
                    fromDevice_.Apply(x + 0.5 - offset_, y + 0.5 - offset_, &bx, &by);
                    if (!GradientColour(*brush_, bx, by, &c)) return false;
                }
            }
        }
        *out = ToPremul(c);
        return true;
    }

private:
    bool Hatch(int x, int y) const {
        // The remainder of a negative number is negative in C++, so 8 is added and the remainder
        // taken again: -3 gives 5. Without this the pattern would break left of or above the
        // origin.
        const int u = ((x % 8) + 8) % 8, v = ((y % 8) + 8) % 8;
        switch (brush_->hatch) {
            case HatchStyleHorizontal:
                return v == 0;
            case HatchStyleVertical:
                return u == 0;
            case HatchStyleForwardDiagonal:
                return u == v;
            case HatchStyleBackwardDiagonal:
                return u == 7 - v;
            case HatchStyleCross:
                return u == 0 || v == 0;
            // Styles without a case of their own come out as both diagonals crossed.
            default:
                return u == v || u == 7 - v;
        }
    }

    // Maps any index onto 0..n-1, where n must be positive. With n = 4, index -1 gives 3 when
    // repeating. When flipping, the period is 8 and the second half runs back: 4 gives 3, 5 gives
    // 2 and -1 gives 0, so edge texels appear twice in a row.
    static int Fold(int i, int n, bool flip) {
        if (!flip) return ((i % n) + n) % n;
        const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }

    ARGB Texel(int u, int v) const {
        if (image_ != nullptr) {
            const BitmapImpl& img = *image_->image;
            // Texels come from the source rectangle alone, so filtering near its edge repeats the
            // edge texel and doesn't pull in the neighbours. A source starting at 2.5 and 3 wide
            // allows columns 2 to 5. At least one column and row remain even for an empty source.
            const int x0 = static_cast<int>(std::floor(image_->source.X));
            const int y0 = static_cast<int>(std::floor(image_->source.Y));
            const int x1 = std::max(
                x0 + 1, static_cast<int>(std::ceil(image_->source.X + image_->source.Width)));
            const int y1 = std::max(
                y0 + 1, static_cast<int>(std::ceil(image_->source.Y + image_->source.Height)));
            // The bounds must not cross, as std::clamp needs the low one no higher than the high
            // one; the source rectangle therefore has to overlap the bitmap.
            u = std::clamp(u, std::max(x0, 0), std::min(x1, img.width) - 1);
            v = std::clamp(v, std::max(y0, 0), std::min(y1, img.height) - 1);
            return ReadPixel(img.format, img.Row(v), u, img.palette);
        }
        const Texels& t = *brush_->texels;
        const GpWrapMode w = brush_->wrap;
        // A clamped texture is drawn once; everything around it is fully transparent.
        if (w == WrapModeClamp && (u < 0 || v < 0 || u >= t.width || v >= t.height)) return 0;
        u = Fold(u, t.width, w == WrapModeTileFlipX || w == WrapModeTileFlipXY);
        v = Fold(v, t.height, w == WrapModeTileFlipY || w == WrapModeTileFlipXY);
        return t.argb[static_cast<size_t>(v) * t.width + u];
    }

    Premul Bilinear(double u, double v) const {
        // Texel centres lie at half coordinates, hence the shift by 0.5. u = 3.5 falls on texel 3
        // alone, while u = 4.0 takes half each of texels 3 and 4.
        const double fu = u - 0.5, fv = v - 0.5;
        const int iu = static_cast<int>(std::floor(fu)), iv = static_cast<int>(std::floor(fv));
        const double ku = fu - iu, kv = fv - iv;
        Premul acc;
        const double w[4] = {(1 - ku) * (1 - kv), ku * (1 - kv), (1 - ku) * kv, ku * kv};
        const ARGB t[4] = {Texel(iu, iv), Texel(iu + 1, iv), Texel(iu, iv + 1),
                           Texel(iu + 1, iv + 1)};
        // The four weights add up to 1. Averaging premultiplied values keeps the hidden colour of
        // transparent texels from tinting the edge.
        for (int i = 0; i < 4; ++i) {
            const Premul p = ToPremul(t[i]);
            acc.a += p.a * w[i];
            acc.r += p.r * w[i];
            acc.g += p.g * w[i];
            acc.b += p.b * w[i];
        }
        return acc;
    }

    // Picks one of three filters, then applies the image attributes. False leaves the pixel alone,
    // either because it can't be placed in the source or because a colour key removed it.
    bool Sample(int x, int y, ARGB* out) const {
        double u, v;
        fromDevice_.Apply(x + 0.5, y + 0.5, &u, &v);
        // Turning an infinity or NaN into an int is undefined, so such pixels are dropped before
        // any texel index is formed.
        if (!std::isfinite(u) || !std::isfinite(v)) return false;
        // Texture brushes take the nearest texel whatever the interpolation mode; the mode matters
        // for images.
        if (nearest_ || brush_ != nullptr) {
            *out = Texel(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
        } else if (samplesU_ > 1 || samplesV_ > 1) {
            // Shrinking in high quality averages the texels under the pixel.
            Premul acc;
            // Samples sit at the centres of equal parts of the pixel: three along an axis are at
            // 1/6, 3/6 and 5/6. Each of them is itself bilinear.
            for (int j = 0; j < samplesV_; ++j) {
                for (int i = 0; i < samplesU_; ++i) {
                    double su, sv;
                    fromDevice_.Apply(x + (i + 0.5) / samplesU_, y + (j + 0.5) / samplesV_, &su,
                                      &sv);
                    const Premul p = Bilinear(su, sv);
                    acc.a += p.a;
                    acc.r += p.r;
                    acc.g += p.g;
                    acc.b += p.b;
                }
            }
            // The sums are still premultiplied here, so dividing by the number of samples gives a
            // true average before the conversion back.
            const double n = static_cast<double>(samplesU_) * samplesV_;
            *out = FromPremul(Premul{acc.a / n, acc.r / n, acc.g / n, acc.b / n});
        } else {
            *out = FromPremul(Bilinear(u, v));
        }
        if (image_ != nullptr && image_->attributes != nullptr) return Adjust(out);
        return true;
    }

    // Image attributes: the remap table, colour keys make pixels transparent, then the
    // colour matrix.
    bool Adjust(ARGB* c) const {
        const ImageAttributesImpl& a = *image_->attributes;
        // Needs an exact match, alpha included. The search stops at the first hit, so a replaced
        // colour isn't replaced again by a later entry.
        for (const ColorMap& entry : a.remap) {
            if (entry.oldColor == *c) {
                *c = entry.newColor;
                break;
            }
        }
        // Compares the colour as remapped, with both limits included and all three colour channels
        // required to be in range. Alpha plays no part.
        if (a.hasKeys) {
            const auto in = [](BYTE v, BYTE lo, BYTE hi) { return v >= lo && v <= hi; };
            if (in(RedOf(*c), RedOf(a.keyLow), RedOf(a.keyHigh)) &&
                in(GreenOf(*c), GreenOf(a.keyLow), GreenOf(a.keyHigh)) &&
                in(BlueOf(*c), BlueOf(a.keyLow), BlueOf(a.keyHigh))) {
                return false;
            }
        }
        if (a.hasMatrix) {
            const double in[4] = {RedOf(*c) / 255.0, GreenOf(*c) / 255.0, BlueOf(*c) / 255.0,
                                  AlphaOf(*c) / 255.0};
            double outv[4];
            for (int j = 0; j < 4; ++j) {
                // Row 4 of the matrix is the constant added to each channel; the other rows weigh
                // red, green, blue and alpha. With 0.5 as the alpha-to-alpha weight and zeros
                // elsewhere in that column, alpha 200 becomes 100. Results are clamped, so
                // oversized matrices saturate.
                double v = a.matrix.m[4][j];
                for (int i = 0; i < 4; ++i)
                    v += in[i] * a.matrix.m[i][j];
                outv[j] = std::clamp(v, 0.0, 1.0);
            }
            auto q = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
            *c = MakeArgb(q(outv[3]), q(outv[0]), q(outv[1]), q(outv[2]));
        }
        return true;
    }

    const BrushImpl* brush_;
    const ImageSampling* image_;
    double offset_;
    int originX_ = 0, originY_ = 0;
    Affine fromDevice_;
    bool valid_ = false;
    bool nearest_ = false;
    int samplesU_ = 1, samplesV_ = 1;
};

// The source at coverage k (0..1) combined with the destination, which `read` gives only
// when the result depends on it; false when the pixel is left as it is.
template <typename Read>
bool Mixed(bool copy, const Premul& s, double k, Read read, Premul* out) {
    // Source copy replaces the pixel, alpha and all, with partial coverage moving it k of the way
    // from old to new. A transparent source therefore erases here, whereas blending returns false
    // for it.
    if (copy) {
        if (k == 1) {
            *out = s;
        } else {
            const Premul d = read();
            *out = Premul{d.a + (s.a - d.a) * k, d.r + (s.r - d.r) * k, d.g + (s.g - d.g) * k,
                          d.b + (s.b - d.b) * k};
        }
        return true;
    }
    if (s.a == 0) return false;
    // The share of the old pixel that shows through. Alpha 128 at half coverage keeps 1 - 64 /
    // 255, about 0.75. It reaches 0 when an opaque source meets full coverage, and then the
    // destination need not be read.
    const double keep = 1 - s.a * k / 255.0;
    if (keep == 0) {
        *out = s;
    } else {
        const Premul d = read();
        *out = Premul{s.a * k + d.a * keep, s.r * k + d.r * keep, s.g * k + d.g * keep,
                      s.b * k + d.b * keep};
    }
    return true;
}

// The pixel words of a 32-bit bitmap (B, G, R, A in memory) as the compositor sees them.
struct Word32 {
    PixelFormat format;

    // The top byte of the format without alpha carries no meaning, so it is forced to opaque
    // before the alpha tests. The shortcuts for alpha 255 and 0 skip the multiplication for the
    // two simplest cases.
    Premul Read(uint32_t word) const {
        if (format == PixelFormat32bppPARGB) return FromPremulArgb(word);
        if (format == PixelFormat32bppRGB) word |= 0xFF000000u;
        // Opaque and clear pixels premultiply to themselves (v x 255 / 255 is exact).
        const uint32_t alpha = word >> 24;
        if (alpha == 255) return FromPremulArgb(word);
        if (alpha == 0) return Premul{};
        return ToPremul(word);
    }
    uint32_t Write(const Premul& p) const {
        if (format == PixelFormat32bppPARGB) return ToPremulArgb(p);
        const ARGB c = FromPremul(p);
        return format == PixelFormat32bppRGB ? c | 0xFF000000u : c;
    }
};

// The first x from `x` on (below `end`) whose coverage is not `value`, eight bytes at a time.
int RunEnd(const uint8_t* cover, int x, int end, uint8_t value) {
    // Multiplying by this constant copies the byte into all eight positions, so whole words can be
    // compared in one step. Returns `end` when the run reaches it, and x itself when the first
    // byte already differs.
    const uint64_t eight = 0x0101010101010101u * value;
    // Long runs (the empty corners of a shape's box, its inside) 32 bytes at a time.
    for (; x + 32 <= end; x += 32) {
        uint64_t words[4];
        std::memcpy(words, cover + x, 32);
        if (((words[0] ^ eight) | (words[1] ^ eight) | (words[2] ^ eight) | (words[3] ^ eight)) !=
            0)
            break;
    }
    // A failed block leaves x at that block's start, so the narrower loops pick up there and the
    // last one finds the exact byte.
    for (; x + 8 <= end; x += 8) {
        uint64_t word;
        std::memcpy(&word, cover + x, 8);
        if (word != eight) break;
    }
    while (x < end && cover[x] == value)
        ++x;
    return x;
}

void StoreWords(uint8_t* at, int count, uint32_t word) {
    for (int i = 0; i < count; ++i)
        std::memcpy(at + 4 * static_cast<ptrdiff_t>(i), &word, 4);
}

// c / 255.0 for every coverage byte.
struct CoverageFractions {
    // Built with the same division as the general loop, so both give identical results. Entry 255
    // is exactly 1.0, which Mixed tests for by equality.
    double fraction[256];
    CoverageFractions() {
        for (int c = 0; c < 256; ++c)
            fraction[c] = c / 255.0;
    }
};
const CoverageFractions& Coverages() {
    static const CoverageFractions fractions;
    return fractions;
}

// A solid colour through a coverage mask onto a 32-bit bitmap, row by row. Pixels of full
// coverage all get the same result, or one that depends on the old pixel alone, which the
// last old pixel seen answers again; the arithmetic is the general loop's.
// Every row of the area inside the mask: row(pixels, coverage indexed by x or null without a
// mask, y, first column, end column).
template <typename Row>
void ForEachMaskedRow(BitmapImpl& bitmap, const Mask* mask, const raster::Region& area, Row row) {
    // Rows are fetched without a bounds check here, so the area must lie inside the bitmap. A mask
    // that misses a box sideways still yields calls with x1 at or beyond x2, which the row
    // function must take as nothing to do.
    for (const pixman_box32_t& box : area.Boxes()) {
        int x1 = box.x1, x2 = box.x2, y1 = box.y1, y2 = box.y2;
        if (mask != nullptr) {
            x1 = std::max(x1, mask->box.left);
            x2 = std::min(x2, mask->box.right);
            y1 = std::max(y1, mask->box.top);
            y2 = std::min(y2, mask->box.bottom);
        }
        for (int y = y1; y < y2; ++y) {
            // The pointer is shifted back by the mask's left edge, so it can be indexed by device
            // x: with a left edge of 100, cover[100] is the row's first byte. It may be read for
            // columns x1 up to x2 only.
            const uint8_t* cover =
                mask == nullptr
                    ? nullptr
                    : mask->coverage.data() +
                          static_cast<ptrdiff_t>(y - mask->box.top) * mask->stride - mask->box.left;
            row(bitmap.Row(y), cover, y, x1, x2);
        }
    }
}

// Per old alpha, the results of one colour at full coverage over the old pixels of that alpha
// and the value v in every colour byte, made once that alpha has been met kUses times.
template <typename Result>
class InteriorTables {
public:
    explicit InteriorTables(Result result) : result_(result) { index_.fill(-1); }

    // Returns null for the first 63 requests of an alpha and builds the table on the 64th. The
    // pointer is good until another table is made, because the vector may then move its contents.
    const uint32_t* Table(uint32_t alpha) {
        if (index_[alpha] >= 0) return tables_[static_cast<size_t>(index_[alpha])].data();
        if (++uses_[alpha] < kUses) return nullptr;
        std::array<uint32_t, 256>& table = tables_.emplace_back();
        for (uint32_t v = 0; v < 256; ++v)
            table[v] = result_((alpha << 24) | (v * 0x010101u));
        index_[alpha] = static_cast<int16_t>(tables_.size() - 1);
        return table.data();
    }

private:
    // A table costs 256 evaluations, so it is worth making only for an alpha that keeps turning
    // up; others are worked out pixel by pixel.
    static constexpr uint16_t kUses = 64;
    Result result_;
    // Position of an alpha's table in tables_, or -1 while there is none.
    std::array<int16_t, 256> index_;
    std::array<uint16_t, 256> uses_{};
    std::vector<std::array<uint32_t, 256>> tables_;
};

// Each pixel tries the cheapest answer first: skip an uncovered run, store a run of one fixed
// word, repeat the last result for this coverage, look the bytes up in a table, and at last do the
// arithmetic. The shortcuts must yield the same word as the arithmetic, so a change to Mixed or
// Word32 has to hold for all of them.
void CompositeSolid32(bool copy, const Premul& s, BitmapImpl& bitmap, const Mask* mask,
                      const raster::Region& area) {
    const Word32 words{bitmap.format};
    Premul full;
    // True when full coverage gives one result over any background: in copy mode, or with a source
    // alpha of exactly 255. The dummy destination handed to Mixed can reach `full` only for a
    // translucent blend, which the second condition rejects.
    const bool fullFixed = Mixed(
                               copy, s, 1.0, [] { return Premul{}; }, &full) &&
                           (copy || 1 - s.a / 255.0 == 0);
    const uint32_t fullWord = fullFixed ? words.Write(full) : 0;
    // Per coverage value, the last old pixel and what it became: edges of one shape over the
    // same background meet the same pairs again.
    struct Seen {
        bool valid = false;
        uint32_t in = 0, out = 0;
    };
    // Indexed by coverage. The valid flag is needed because an old pixel of 0 is a real value and
    // can't stand for an unused entry.
    std::array<Seen, 256> seen{};
    // A translucent colour at full coverage: the result's alpha depends on the old alpha alone
    // and each colour byte on the old alpha and that byte alone (every step of the arithmetic
    // works on one channel), so once one old alpha has come often, the results for old pixels
    // of that alpha and the same value in every colour byte, made by the same arithmetic, give
    // every other pixel of that alpha byte by byte. Over a colour of alpha 0 nothing is drawn.
    const bool bytewise = !fullFixed && (copy || s.a != 0);
    InteriorTables inside([&](uint32_t old) {
        Premul out;
        Mixed(
            copy, s, 1.0, [&] { return words.Read(old); }, &out);
        return words.Write(out);
    });
    ForEachMaskedRow(
        bitmap, mask, area, [&](uint8_t* row, const uint8_t* cover, int, int x1, int x2) {
            for (int x = x1; x < x2; ++x) {
                // May run to the end of the row, so x has to be tested again before the pixel is
                // touched.
                if (cover != nullptr) x = RunEnd(cover, x, x2, 0);
                if (x >= x2) break;
                const uint8_t c = cover == nullptr ? 255 : cover[x];
                uint8_t* at = row + 4 * static_cast<ptrdiff_t>(x);
                if (c == 255 && fullFixed) {
                    const int end = cover == nullptr ? x2 : RunEnd(cover, x + 1, x2, 255);
                    StoreWords(at, end - x, fullWord);
                    // Stops one short because the loop's own increment steps past the run.
                    x = end - 1;
                    continue;
                }
                uint32_t old;
                std::memcpy(&old, at, 4);
                Seen& last = seen[c];
                if (last.valid && old == last.in) {
                    std::memcpy(at, &last.out, 4);
                    continue;
                }
                if (c == 255 && bytewise) {
                    const uint32_t* table = inside.Table(old >> 24);
                    if (table != nullptr) {
                        // Each byte comes from the entry for its own old value: an old word of
                        // 0x80102030 takes red from entry 0x10, green from 0x20 and blue from
                        // 0x30. Alpha is the same in all entries of the table, so entry 0 serves.
                        const uint32_t word = (table[0] & 0xFF000000u) |
                                              (table[(old >> 16) & 0xFF] & 0x00FF0000u) |
                                              (table[(old >> 8) & 0xFF] & 0x0000FF00u) |
                                              (table[old & 0xFF] & 0x000000FFu);
                        last = Seen{true, old, word};
                        std::memcpy(at, &word, 4);
                        continue;
                    }
                }
                Premul out;
                const double k = Coverages().fraction[c];
                if (!Mixed(
                        copy, s, k, [&] { return words.Read(old); }, &out))
                    continue;
                const uint32_t word = words.Write(out);
                // Table results and computed ones are both remembered, so the next equal pixel of
                // this coverage skips either route.
                last = Seen{true, old, word};
                std::memcpy(at, &word, 4);
            }
        });
}

// The general loop's arithmetic for a shader on a 32-bit bitmap, span by span: the mask's
// empty runs skipped, the pixels read and written as words.
void CompositeShaded32(bool copy, const Shader& shader, BitmapImpl& bitmap, const Mask* mask,
                       const raster::Region& area) {
    const Word32 words{bitmap.format};
    ForEachMaskedRow(
        bitmap, mask, area, [&](uint8_t* row, const uint8_t* cover, int y, int x1, int x2) {
            // The shader is asked before the destination is read, so pixels outside a path
            // gradient cost no blending. Unlike the solid case, nothing is carried over between
            // pixels, as the colour may change at each one.
            for (int x = x1; x < x2; ++x) {
                if (cover != nullptr) x = RunEnd(cover, x, x2, 0);
                if (x >= x2) break;
                Premul s;
                if (!shader.At(x, y, &s)) continue;
                const double k = cover == nullptr ? 1.0 : Coverages().fraction[cover[x]];
                uint8_t* at = row + 4 * static_cast<ptrdiff_t>(x);
                uint32_t old;
                std::memcpy(&old, at, 4);
                Premul out;
                if (!Mixed(
                        copy, s, k, [&] { return words.Read(old); }, &out))
                    continue;
                const uint32_t word = words.Write(out);
                std::memcpy(at, &word, 4);
            }
        });
}

// Composites the shader over the masked pixels that the graphics may write.
GpStatus Composite(GraphicsImpl& g, const Canvas& canvas, const Mask* mask,
                   const raster::Region& area, const Shader& shader) {
    // Solid and gradient colours on 32-bit bitmaps take the word-based loops; DCs, other depths,
    // images, textures and hatches go pixel by pixel through the canvas. The routes must agree in
    // their arithmetic. `area` has to lie within the canvas, and a null mask stands for full
    // coverage everywhere.
    const bool copy = g.state.compositing == CompositingModeSourceCopy;
    ARGB solid = 0;
    BitmapImpl* bitmap = canvas.Bitmap();
    if (bitmap != nullptr && BitsPerPixel(bitmap->format) == 32 && shader.Solid(&solid)) {
        CompositeSolid32(copy, ToPremul(solid), *bitmap, mask, area);
        return Ok;
    }
    if (bitmap != nullptr && BitsPerPixel(bitmap->format) == 32 && shader.Gradient()) {
        CompositeShaded32(copy, shader, *bitmap, mask, area);
        return Ok;
    }
    for (const pixman_box32_t& box : area.Boxes()) {
        for (int y = box.y1; y < box.y2; ++y) {
            for (int x = box.x1; x < box.x2; ++x) {
                double k = 1;
                if (mask != nullptr) {
                    const raster::Box& m = mask->box;
                    // The mask may be smaller than the area; pixels outside it count as uncovered.
                    if (x < m.left || x >= m.right || y < m.top || y >= m.bottom) continue;
                    const uint8_t c = mask->coverage[static_cast<size_t>(y - m.top) * mask->stride +
                                                     (x - m.left)];
                    if (c == 0) continue;
                    k = c / 255.0;
                }
                Premul s;
                if (!shader.At(x, y, &s)) continue;
                Premul out;
                if (!Mixed(
                        copy, s, k, [&] { return canvas.Read(x, y); }, &out))
                    continue;
                canvas.Write(x, y, out);
            }
        }
    }
    return Ok;
}

// The common route of the masked drawing calls. `shapeBox` must enclose everything the mask can
// cover, since what lies outside is never rendered. An unusable target is an error, but an empty
// overlap is a success with nothing drawn.
GpStatus PaintMask(GraphicsImpl& g, const std::function<bool(const raster::Box&, Mask*)>& makeMask,
                   const raster::Box& shapeBox, const BrushImpl* brush,
                   const ImageSampling* image) {
    Canvas canvas(g);
    if (!canvas.Valid()) return GenericError;
    raster::Region area = Drawable(g, canvas);
    area.Intersect(shapeBox);
    if (area.Empty()) return Ok;
    Shader shader(g, brush, image);
    if (!shader.Valid()) return Ok;  // a degenerate transform paints nothing
    Mask mask;
    // The mask is made for the extents of the writable part, not the whole shape, so a huge path
    // costs no more than the pixels that can show.
    if (!makeMask(area.Extents(), &mask)) return OutOfMemory;
    return Composite(g, canvas, &mask, area, shader);
}

cairo_line_cap_t NativeCap(LineCap cap) {
    return cap == LineCapSquare  ? CAIRO_LINE_CAP_SQUARE
           : cap == LineCapRound ? CAIRO_LINE_CAP_ROUND
                                 : CAIRO_LINE_CAP_BUTT;
}

// A cap drawn by hand at the end `p` of a figure leaving towards `from`, in the pen's space.
void AddCap(cairo_t* cr, LineCap cap, double px, double py, double fromX, double fromY,
            double halfWidth) {
    // The points arrive in the mask's pixels and are taken into the pen's space, where halfWidth
    // is measured. A pen stretched by its transform thus gets a stretched cap that fits the line.
    cairo_device_to_user(cr, &px, &py);
    cairo_device_to_user(cr, &fromX, &fromY);
    double dx = px - fromX, dy = py - fromY;
    const double len = std::hypot(dx, dy);
    // Without a direction there is no way to orient the cap.
    if (len == 0) return;
    dx /= len;
    dy /= len;
    // The normal, half a line width long. For a line from (0, 0) ending at (10, 0) with halfWidth
    // 2, the square cap has the corners (10, 2), (12, 2), (12, -2) and (10, -2), and the
    // triangle's tip is at (12, 0).
    const double nx = -dy * halfWidth, ny = dx * halfWidth;
    switch (cap) {
        case LineCapSquare:
            cairo_move_to(cr, px + nx, py + ny);
            cairo_line_to(cr, px + nx + dx * halfWidth, py + ny + dy * halfWidth);
            cairo_line_to(cr, px - nx + dx * halfWidth, py - ny + dy * halfWidth);
            cairo_line_to(cr, px - nx, py - ny);
            cairo_close_path(cr);
            break;
        case LineCapRound:
            // Starts a fresh figure; otherwise the arc would be joined by a line to the point
            // where the previous cap left off.
            cairo_new_sub_path(cr);
            cairo_arc(cr, px, py, halfWidth, 0, 2 * M_PI);
            cairo_close_path(cr);
            break;
        case LineCapTriangle:
            cairo_move_to(cr, px + nx, py + ny);
            cairo_line_to(cr, px + dx * halfWidth, py + dy * halfWidth);
            cairo_line_to(cr, px - nx, py - ny);
            cairo_close_path(cr);
            break;
        default:
            break;
    }
}

}  // namespace

// World transform first, then page unit and scale, then the DC origin. The order matters: the
// origin is in pixels and must not be scaled. At 96 dpi, 12 points come to 16 pixels.
Affine WorldToDevice(const GraphicsImpl& g) {
    double unitX = 1, unitY = 1;
    switch (g.state.pageUnit) {
        case UnitPoint:
            unitX = g.dpiX / 72.0;
            unitY = g.dpiY / 72.0;
            break;
        case UnitInch:
            unitX = g.dpiX;
            unitY = g.dpiY;
            break;
        case UnitDocument:
            unitX = g.dpiX / 300.0;
            unitY = g.dpiY / 300.0;
            break;
        case UnitMillimeter:
            unitX = g.dpiX / 25.4;
            unitY = g.dpiY / 25.4;
            break;
        // Other units, pixels among them, map one to one before the page scale.
        default:
            break;
    }
    return g.state.world.Then(Affine::Scaling(unitX * g.state.pageScale, unitY * g.state.pageScale))
        .Then(Affine::Translation(g.dcOriginX, g.dcOriginY));
}

// The shift added to device coordinates before rasterizing. By default whole coordinates mean
// pixel centres, so x = 10 is moved to 10.5, the middle of pixel 10 in Cairo's terms. The half and
// high quality modes leave coordinates on pixel corners.
double PixelOffset(const GraphicsImpl& g) {
    const PixelOffsetMode m = g.state.pixelOffset;
    return m == PixelOffsetModeHalf || m == PixelOffsetModeHighQuality ? 0.0 : 0.5;
}

raster::Box DeviceBounds(const GraphicsImpl& g) {
    if (g.bitmap != nullptr) return raster::Box{0, 0, g.bitmap->width, g.bitmap->height};
    const gdi::DcObject* dc = gdi::FindDc(g.dc);
    return dc == nullptr ? raster::Box{} : dc->DeviceBox();
}

// Turns a tree into pixels by walking it recursively. `limit` stands in for infinity, so a null or
// infinite node gives the whole limit and excluding a shape from it leaves the rest of the limit.
raster::Region RegionPixels(const RegionTree& node, const Affine& toDevice, double offset,
                            const raster::Box& limit) {
    if (!node) return raster::Region(limit);
    switch (node->kind) {
        case RegionNode::Kind::Empty:
            return raster::Region();
        case RegionNode::Kind::Infinite:
            return raster::Region(limit);
        case RegionNode::Kind::Rect:
            // With no rotation or shear a rectangle stays one, so its edges can be rounded
            // directly without a path.
            if (toDevice.AxisAligned()) {
                double x0, y0, x1, y1;
                toDevice.Apply(node->rect.X, node->rect.Y, &x0, &y0);
                toDevice.Apply(node->rect.X + node->rect.Width, node->rect.Y + node->rect.Height,
                               &x1, &y1);
                // A mirroring transform or a negative size swaps the corners, and the box needs
                // them in ascending order.
                if (x1 < x0) std::swap(x0, x1);
                if (y1 < y0) std::swap(y0, y1);
                // The first pixel whose centre is at or beyond the edge. With offset 0.5 an edge
                // at 10.2 gives 11, with offset 0 it gives 10. Left and right edges round alike,
                // so rectangles that share an edge neither overlap nor leave a gap. The clamp
                // comes before the cast to keep it in range.
                auto edge = [offset](double v) {
                    return static_cast<int32_t>(std::clamp(std::ceil(v - 0.5 + offset),
                                                           -double(kInfinite), double(kInfinite)));
                };
                return raster::Region(
                    Intersect(raster::Box{edge(x0), edge(y0), edge(x1), edge(y1)}, limit));
            }
            // A turned or sheared rectangle is no longer a box, so it is wrapped in a temporary
            // path node and sent through the path case.
            return RegionPixels(std::make_shared<RegionNode>(RegionNode{RegionNode::Kind::Path,
                                                                        {},
                                                                        RectanglePath(node->rect),
                                                                        CombineModeReplace,
                                                                        nullptr,
                                                                        nullptr}),
                                toDevice, offset, limit);
        case RegionNode::Kind::Path:
            return raster::RasterizeFill(FlattenFigures(node->path, toDevice, offset),
                                         node->path.fill == FillModeWinding
                                             ? raster::FillRule::Winding
                                             : raster::FillRule::EvenOdd,
                                         limit);
        case RegionNode::Kind::Combine: {
            // Both sides are resolved against the same limit before they are combined, so the
            // combination is plain set arithmetic on pixels.
            raster::Region a = RegionPixels(node->left, toDevice, offset, limit);
            raster::Region b = RegionPixels(node->right, toDevice, offset, limit);
            switch (node->mode) {
                case CombineModeReplace:
                    return b;
                case CombineModeIntersect:
                    a.Intersect(b);
                    return a;
                case CombineModeUnion:
                    a.Unite(b);
                    return a;
                case CombineModeXor:
                    a.Xor(b);
                    return a;
                case CombineModeExclude:
                    a.Subtract(b);
                    return a;
                // Exclude the other way round. With left 0..10 and right 5..15, Exclude leaves
                // 0..5 and Complement 10..15.
                case CombineModeComplement:
                    b.Subtract(a);
                    return b;
            }
            return a;
        }
    }
    return raster::Region();
}

// The fill rule is set inside the callback because each mask gets a new Cairo context. Capturing
// by reference is fine, as PaintMask runs the callback before it returns.
GpStatus FillPath(GraphicsImpl& g, const BrushImpl& brush, const PathData& path) {
    if (path.points.empty()) return Ok;
    const Affine m = WorldToDevice(g);
    const double off = PixelOffset(g);
    const bool aa = Antialiased(g);
    const auto make = [&](const raster::Box& box, Mask* mask) {
        return RenderMask(
            box, aa,
            [&](cairo_t* cr) {
                AddPath(cr, path, m, off);
                cairo_set_fill_rule(cr, path.fill == FillModeWinding ? CAIRO_FILL_RULE_WINDING
                                                                     : CAIRO_FILL_RULE_EVEN_ODD);
                cairo_fill(cr);
            },
            mask);
    };
    return PaintMask(g, make, PathBox(path, m, off, 0), &brush, nullptr);
}

// Paints with coverage that was made elsewhere. `box` is in device pixels and isn't transformed;
// the bytes are packed row by row, box.Width() to a row. If there are too few of them, nothing is
// drawn and the answer is still Ok.
GpStatus FillCoverage(GraphicsImpl& g, const BrushImpl& brush, const raster::Box& box,
                      const std::vector<uint8_t>& coverage) {
    if (box.Empty() || coverage.size() < static_cast<size_t>(box.Width()) * box.Height()) return Ok;
    const auto make = [&](const raster::Box& area, Mask* mask) {
        mask->box = area;
        mask->stride = area.Width();
        try {
            mask->coverage.assign(static_cast<size_t>(mask->stride) * area.Height(), 0);
        } catch (...) {
            return false;
        }
        const raster::Box in = Intersect(area, box);
        for (int32_t y = in.top; y < in.bottom; ++y) {
            // Source and target have different corners and strides, so each gets its own index.
            // For a box starting at column 10 and 8 wide, column 12 of its third row is at 2 * 8 +
            // 2 = 18.
            const uint8_t* from = &coverage[static_cast<size_t>(y - box.top) * box.Width() +
                                            static_cast<size_t>(in.left - box.left)];
            std::memcpy(&mask->coverage[static_cast<size_t>(y - area.top) * mask->stride +
                                        static_cast<size_t>(in.left - area.left)],
                        from, static_cast<size_t>(std::max(0, in.right - in.left)));
        }
        return true;
    };
    return PaintMask(g, make, box, &brush, nullptr);
}

// Thin lines without antialiasing walk their pixels; all others are stroked by Cairo, with end
// caps added by hand where Cairo can't express them.
GpStatus StrokePath(GraphicsImpl& g, const PenImpl& pen, const PathData& path) {
    if (path.points.empty()) return Ok;
    Affine m = WorldToDevice(g);
    const double off = PixelOffset(g);
    const bool aa = Antialiased(g);
    // A pen in pixels keeps its width whatever the world transform.
    Affine penSpace = pen.unit == UnitPixel ? pen.transform : pen.transform.Then(m);
    // Only the shape of the pen matters, not its position, so the translation is dropped.
    penSpace.dx = penSpace.dy = 0;
    // The square root of the area factor is the mean scale: a stretch of 2 by 8 counts as 4, so a
    // pen of width 0.2 comes to 0.8 pixels and is drawn as a hairline.
    const double scale = std::sqrt(std::fabs(penSpace.Determinant()));
    const double deviceWidth = pen.width * scale;
    // Written as a negation so that a NaN width counts as a hairline too. A pen space without an
    // inverse can't be given to Cairo as a matrix, so it takes the same way out.
    const bool hairline = !(deviceWidth > 1.0) || !penSpace.Invertible();
    const double maxStretch =
        hairline ? 1
                 : std::max({std::fabs(penSpace.m11) + std::fabs(penSpace.m21),
                             std::fabs(penSpace.m12) + std::fabs(penSpace.m22), 1.0});
    // How far ink may reach from the path's points. Miter joins can stick out by the miter limit
    // times half the width, so this allows more than that: an unscaled pen of width 3 with limit
    // 10 gets 32 pixels.
    const double margin =
        2 + (hairline ? 1 : pen.width * maxStretch * std::max<double>(pen.miterLimit, 2));
    const bool dashed = pen.dash != DashStyleSolid;
    if (hairline && !aa) {
        // One-pixel aliased lines walk their pixels as GDI does, so that diagonals stay one
        // pixel thin; the walk leaves out the last pixel of an open figure.
        const std::vector<raster::Figure> lines = FlattenFigures(path, m, off - 0.5);
        std::vector<REAL> pattern = dashed ? DashPattern(pen) : std::vector<REAL>{};
        double period = 0;
        for (REAL d : pattern)
            period += d;
        const auto make = [&](const raster::Box& box, Mask* mask) {
            mask->box = box;
            mask->stride = box.Width();
            try {
                mask->coverage.assign(static_cast<size_t>(box.Width()) * box.Height(), 0);
            } catch (...) {
                return false;
            }
            // Dash position in pixels. It runs on from segment to segment and from figure to
            // figure, so the pattern doesn't restart at corners.
            double along = pen.dashOffset;
            // Even entries of the pattern are drawn, odd ones are gaps. With the pattern 3, 1,
            // position 7 folds to 3, which is past the dash and inside the gap. A negative dash
            // offset is brought back into the period first, and an empty pattern means a solid
            // line.
            const auto on = [&](double position) {
                if (period <= 0) return true;
                double u = std::fmod(position, period);
                if (u < 0) u += period;
                for (size_t i = 0; i < pattern.size(); ++i) {
                    if (u < pattern[i]) return i % 2 == 0;
                    u -= pattern[i];
                }
                return false;
            };
            for (const raster::Figure& f : lines) {
                const size_t n = f.points.size();
                // For a figure without points n - 1 wraps round to a huge number; the n > 0 test
                // in the loop condition keeps that from being used.
                const size_t segments = f.closed ? n : n - 1;
                for (size_t i = 0; i < segments && n > 0; ++i) {
                    const raster::PointD a = f.points[i], b = f.points[(i + 1) % n];
                    const auto x0 = static_cast<int64_t>(std::lround(Clamp(a.x)));
                    const auto y0 = static_cast<int64_t>(std::lround(Clamp(a.y)));
                    const auto x1 = static_cast<int64_t>(std::lround(Clamp(b.x)));
                    const auto y1 = static_cast<int64_t>(std::lround(Clamp(b.y)));
                    // The walk is given the box and the callback indexes the mask without a check,
                    // so only pixels inside the box may be reported.
                    raster::WalkLine(x0, y0, x1, y1, box, [&](int x, int y, int64_t step) {
                        if (!on(along + static_cast<double>(step))) return;
                        mask->coverage[static_cast<size_t>(y - box.top) * box.Width() +
                                       (x - box.left)] = 255;
                    });
                    // A segment counts as many steps as its longer side, the same unit as `step`,
                    // so the dashes carry on evenly. From (0, 0) to (5, 3) that is 5.
                    along +=
                        static_cast<double>(std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)));
                }
                // A figure of one point is one pixel.
                if (n == 1) {
                    const auto x = static_cast<int32_t>(std::lround(Clamp(f.points[0].x)));
                    const auto y = static_cast<int32_t>(std::lround(Clamp(f.points[0].y)));
                    // No line walk limits this single pixel to the box, so it is tested here.
                    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
                        mask->coverage[static_cast<size_t>(y - box.top) * box.Width() +
                                       (x - box.left)] = 255;
                    }
                }
            }
            return true;
        };
        return PaintMask(g, make, PathBox(path, m, off, 2), &pen.brush, nullptr);
    }
    // Cairo has one cap style for both ends and no triangle, so differing or triangular caps are
    // drawn separately. Dashed lines stay with Cairo and use the dash cap at all ends.
    const bool nativeCaps =
        dashed || (pen.startCap == pen.endCap && pen.startCap != LineCapTriangle);
    std::vector<raster::Figure> figures;
    if (!nativeCaps) figures = FlattenFigures(path, m, off);
    const auto make = [&](const raster::Box& box, Mask* mask) {
        return RenderMask(
            box, aa,
            [&](cairo_t* cr) {
                // The path goes in before the pen's matrix is set. Cairo fixes points when they
                // are added, so the later cairo_transform shapes the line width but leaves the
                // outline where it is.
                AddPath(cr, path, m, off);
                const double width = hairline ? 1.0 : pen.width;
                if (!hairline) {
                    cairo_matrix_t linear;
                    cairo_matrix_init(&linear, penSpace.m11, penSpace.m12, penSpace.m21,
                                      penSpace.m22, 0, 0);
                    cairo_transform(cr, &linear);
                }
                if (pen.alignment == PenAlignmentInset && !hairline) {
                    cairo_set_fill_rule(cr, path.fill == FillModeWinding
                                                ? CAIRO_FILL_RULE_WINDING
                                                : CAIRO_FILL_RULE_EVEN_ODD);
                    // An inset line lies wholly inside the figure. Clipping to the interior and
                    // doubling the width leaves just the inner half: a width of 4 is stroked as 8
                    // and 4 remain. The path must be preserved, since the stroke still needs it.
                    cairo_clip_preserve(cr);
                    cairo_set_line_width(cr, 2 * width);
                } else {
                    cairo_set_line_width(cr, width);
                }
                cairo_set_line_join(cr, pen.join == LineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                        : pen.join == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                    : CAIRO_LINE_JOIN_MITER);
                cairo_set_miter_limit(cr, std::max<double>(pen.miterLimit, 1.0));
                if (dashed) {
                    std::vector<double> dashes;
                    // Pattern entries are multiples of the line width, while Cairo wants lengths.
                    // The tiny minimum keeps an entry from being zero, as Cairo refuses a dash
                    // list made up of zeros.
                    for (REAL d : DashPattern(pen))
                        dashes.push_back(std::max(d * width, 1e-3));
                    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()),
                                   pen.dashOffset * width);
                    cairo_set_line_cap(cr, pen.dashCap == DashCapRound ? CAIRO_LINE_CAP_ROUND
                                                                       : CAIRO_LINE_CAP_BUTT);
                } else {
                    cairo_set_line_cap(cr,
                                       nativeCaps ? NativeCap(pen.startCap) : CAIRO_LINE_CAP_BUTT);
                }
                // Stroking also empties the current path, so the caps that follow start from a
                // clean one.
                cairo_stroke(cr);
                if (!nativeCaps) {
                    for (const raster::Figure& f : figures) {
                        // Closed figures have no ends, and a single point gives no direction to
                        // cap.
                        if (f.closed || f.points.size() < 2) continue;
                        const auto& p = f.points;
                        size_t i = 1;
                        // Skips points that coincide with the end, because the cap needs a
                        // distinct neighbour to take its direction from. The search from the other
                        // end does the same.
                        while (i + 1 < p.size() && p[i].x == p[0].x && p[i].y == p[0].y)
                            ++i;
                        size_t j = p.size() - 2;
                        while (j > 0 && p[j].x == p.back().x && p[j].y == p.back().y)
                            --j;
                        // The figures are in device coordinates, but AddCap converts from the
                        // mask's own pixels, so the box's corner is taken off here.
                        const double dx = -box.left, dy = -box.top;
                        AddCap(cr, pen.startCap, p[0].x + dx, p[0].y + dy, p[i].x + dx, p[i].y + dy,
                               width / 2);
                        AddCap(cr, pen.endCap, p.back().x + dx, p.back().y + dy, p[j].x + dx,
                               p[j].y + dy, width / 2);
                    }
                    // Under the even-odd rule, which may still be set from the inset case,
                    // overlapping caps would leave holes.
                    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                    cairo_fill(cr);
                }
            },
            mask);
    };
    return PaintMask(g, make, PathBox(path, m, off, margin), &pen.brush, nullptr);
}

// Works on whole pixels without a mask, so the edges stay hard whatever the smoothing mode. A null
// region fills everything the graphics may write.
GpStatus FillRegionPixels(GraphicsImpl& g, const BrushImpl& brush, const RegionTree& region) {
    Canvas canvas(g);
    if (!canvas.Valid()) return GenericError;
    raster::Region area = Drawable(g, canvas);
    area.Intersect(RegionPixels(region, WorldToDevice(g), PixelOffset(g), canvas.Box()));
    Shader shader(g, &brush, nullptr);
    if (!shader.Valid() || area.Empty()) return Ok;
    return Composite(g, canvas, nullptr, area, shader);
}

// `area` is the outline in world coordinates within which the image shows; which texel lands where
// comes from `sampling` alone. Antialiasing is off, so the edges are hard and images placed side
// by side don't show a blended seam.
GpStatus DrawImageArea(GraphicsImpl& g, const ImageSampling& sampling, const PathData& area) {
    const Affine m = WorldToDevice(g);
    const double off = PixelOffset(g);
    const auto make = [&](const raster::Box& box, Mask* mask) {
        return RenderMask(
            box, false,
            [&](cairo_t* cr) {
                AddPath(cr, area, m, off);
                cairo_fill(cr);
            },
            mask);
    };
    return PaintMask(g, make, PathBox(area, m, off, 0), nullptr, &sampling);
}

// Keeps to the clip like any other drawing call.
GpStatus Clear(GraphicsImpl& g, ARGB colour) {
    Canvas canvas(g);
    if (!canvas.Valid()) return GenericError;
    const raster::Region area = Drawable(g, canvas);
    BrushImpl solid;
    solid.colour = colour;
    const CompositingMode mode = g.state.compositing;
    // Copying makes a translucent or transparent colour replace the old pixels, where blending
    // would leave them showing through. The caller's mode has to be put back before returning, so
    // no return may be added in between.
    g.state.compositing = CompositingModeSourceCopy;
    Shader shader(g, &solid, nullptr);
    const GpStatus status = Composite(g, canvas, nullptr, area, shader);
    g.state.compositing = mode;
    return status;
}

}  // namespace qx::gdip

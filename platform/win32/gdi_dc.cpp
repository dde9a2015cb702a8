// Device contexts: creation, object selection, deletion, saved states and the clipped painting
// every drawing call ends in.
#include "platform/win32/gdi_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/win32/kernel.h"

namespace qx::gdi {

namespace {

// The 1x1 monochrome bitmap every memory DC starts with (shared, never freed).
BitmapObject* DefaultBitmap() {
    // The static is set by a lambda that runs on the first call only, so every memory DC gets the
    // same object. Marking it stock lets it sit in many DCs at once and makes DeleteObject leave
    // it alone.
    static BitmapObject* bitmap = [] {
        auto made = std::make_unique<BitmapObject>();
        made->width = 1;
        made->height = 1;
        made->bitsPerPixel = 1;
        made->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        // One row of one 1-bit pixel still takes 4 bytes, because rows are padded to 32 bits.
        made->storage.assign(4, 0);
        made->stock = true;
        return static_cast<BitmapObject*>(AddObject(std::move(made)));
    }();
    return bitmap;
}

// Stores the stock objects without counting them, so RetainState must follow before the state can
// be released. The bitmap slot stays null here; CreateCompatibleDC fills it before retaining.
void InitialiseState(DcState& state) {
    state.pen = static_cast<PenObject*>(Stock(BLACK_PEN));
    state.brush = static_cast<BrushObject*>(Stock(WHITE_BRUSH));
    state.font = static_cast<FontObject*>(Stock(SYSTEM_FONT));
    state.palette = static_cast<PaletteObject*>(Stock(DEFAULT_PALETTE));
}

}  // namespace

DcObject::~DcObject() = default;

// A window DC returns the whole screen's surface, not its own part, so painting code has to add
// `origin` to device coordinates before writing pixels. With no bitmap or screen the result is an
// empty surface, which callers detect with Valid().
raster::PixelSurface DcObject::Surface() const {
    if (target == Target::Memory) {
        return state.bitmap == nullptr ? raster::PixelSurface() : state.bitmap->Surface();
    }
    return screen == nullptr ? raster::PixelSurface() : screen->Surface();
}

// The box is in the DC's own device coordinates and starts at 0, 0 even for a window placed
// elsewhere on the screen. It is what keeps a window DC from drawing over its neighbours.
raster::Box DcObject::DeviceBox() const {
    switch (target) {
        case Target::Memory:
            return state.bitmap == nullptr
                       ? raster::Box{}
                       : raster::Box{0, 0, state.bitmap->width, state.bitmap->height};
        case Target::Screen:
            return screen == nullptr ? raster::Box{}
                                     : raster::Box{0, 0, screen->width, screen->height};
        case Target::Window:
            return raster::Box{0, 0, viewWidth, viewHeight};
    }
    return raster::Box{};
}

DcObject* FindDc(HDC dc) {
    return FindAs<DcObject>(static_cast<HGDIOBJ>(dc), ObjectKind::Dc);
}

// The cast to the GdiObject base comes first, so the handle holds the base address, like the
// handles made from AddObject's result.
HDC HandleOf(DcObject* dc) {
    return reinterpret_cast<HDC>(static_cast<GdiObject*>(dc));
}

// Takes one reference per slot, to be matched by one ReleaseState. Each copy of a state that is
// kept, such as one in `saved`, needs its own call.
void RetainState(DcState& state) {
    Retain(state.pen);
    Retain(state.brush);
    Retain(state.font);
    Retain(state.bitmap);
    Retain(state.palette);
}

void ReleaseState(DcState& state) {
    Release(state.pen);
    Release(state.brush);
    Release(state.font);
    Release(state.bitmap);
    Release(state.palette);
}

// Assumes `state` already owns a reference to what it holds. Kinds without a slot, regions and
// DCs, leave both the state and the counts untouched.
void SelectInto(DcState& state, GdiObject* object) {
    GdiObject* previous = nullptr;
    switch (object->kind) {
        case ObjectKind::Pen:
            previous = state.pen;
            state.pen = static_cast<PenObject*>(object);
            break;
        case ObjectKind::Brush:
            previous = state.brush;
            state.brush = static_cast<BrushObject*>(object);
            break;
        case ObjectKind::Font:
            previous = state.font;
            state.font = static_cast<FontObject*>(object);
            break;
        case ObjectKind::Bitmap:
            previous = state.bitmap;
            state.bitmap = static_cast<BitmapObject*>(object);
            break;
        case ObjectKind::Palette:
            previous = state.palette;
            state.palette = static_cast<PaletteObject*>(object);
            break;
        default:
            return;
    }
    // Retaining first matters when the object is selected again into the slot it already occupies:
    // its count then goes up and back down instead of passing through zero.
    Retain(object);
    Release(previous);
}

raster::Region VisibleRegion(const DcObject& dc) {
    raster::Region visible(dc.DeviceBox());
    if (dc.state.clip) visible.Intersect(*dc.state.clip);
    return visible;
}

void IntersectVisible(const DcObject& dc, raster::Region* area) {
    if (dc.state.clip) area->Intersect(*dc.state.clip);
    area->Intersect(dc.DeviceBox());
}

// Works on a copy of `area`, clipping in device coordinates before moving to surface coordinates.
// The order matters, since the clip region and DeviceBox know nothing of `origin`.
void PaintArea(DcObject& dc, const raster::Region& area, const raster::Paint& paint, int rop2) {
    const raster::PixelSurface surface = dc.Surface();
    if (!surface.Valid()) return;
    raster::Region clipped(area);
    IntersectVisible(dc, &clipped);
    // For a window at 100, 50 on the screen, device pixel 3, 4 becomes surface pixel 103, 54.
    clipped.Offset(dc.origin.x, dc.origin.y);
    // A window may hang over the screen's edge, so its own box alone does not keep the area within
    // the pixels.
    clipped.Intersect(surface.Bounds());
    raster::FillRegion(surface, clipped, paint, rop2);
}

// Without a clip region the visible area is a single box, so it can be cut with plain comparisons
// and no Region is built. With one, the work goes to PaintArea.
void PaintBox(DcObject& dc, const raster::Box& box, const raster::Paint& paint, int rop2) {
    if (box.Empty()) return;
    if (!dc.state.clip) {
        const raster::PixelSurface surface = dc.Surface();
        if (!surface.Valid()) return;
        const raster::Box device = dc.DeviceBox();
        // A box from -5 to 20 on a device 15 pixels wide is cut to 0 to 15. A box wholly outside
        // ends with left beyond right, or top beyond bottom, and counts as empty.
        raster::Box cut{std::max(box.left, device.left), std::max(box.top, device.top),
                        std::min(box.right, device.right), std::min(box.bottom, device.bottom)};
        if (cut.Empty()) return;
        cut.left += dc.origin.x;
        cut.right += dc.origin.x;
        cut.top += dc.origin.y;
        cut.bottom += dc.origin.y;
        raster::FillBox(surface, cut, paint, rop2);
        return;
    }
    PaintArea(dc, raster::Region(box), paint, rop2);
}

// Turns a COLORREF into the raw pixel value of this DC's surface, so the result must not be reused
// for a DC of another format. Without a valid surface it is 0.
uint32_t ColourValue(const DcObject& dc, COLORREF colour) {
    const raster::PixelSurface surface = dc.Surface();
    if (!surface.Valid()) return 0;
    if (colour & 0x01000000) {
        // PALETTEINDEX: an entry of the DC's palette.
        const PaletteObject* palette = dc.state.palette;
        // The low 16 bits are the index: 0x01000003 picks entry 3. An index past the palette's end
        // gives black.
        const size_t index = colour & 0xFFFF;
        if (palette != nullptr && index < palette->entries.size()) {
            const RGBQUAD& q = palette->entries[index];
            colour = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        } else {
            colour = 0;
        }
    }
    // The top byte holds flags, not colour, and is dropped before the conversion.
    return surface.FromColour(colour & 0x00FFFFFF);
}

// A pen marked `dcPen` has its colour looked up in the DC at each call, so one shared pen object
// can draw in different colours in different DCs.
COLORREF PenColour(const DcObject& dc, const PenObject* pen) {
    return pen->dcPen ? dc.state.dcPenColour : pen->colour;
}

namespace {

// Hatch patterns, one byte per row from the top, bit 0x80 the leftmost pixel.
constexpr uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

}  // namespace

// Resolves the colours when called, so a paint reflects the DC's text, background and brush
// colours of that moment and should not be kept across changes to them. On false `paint` is left
// unwritten and there is nothing to fill with.
bool BrushPaint(const DcObject& dc, const BrushObject* brush, raster::Paint* paint) {
    if (brush == nullptr) return false;
    // PaintArea and PaintBox fill in surface coordinates, so the pattern's origin needs the same
    // shift by `origin`. Otherwise the pattern would slide inside a window whenever the window
    // stood elsewhere.
    const int originX = dc.state.brushOrigin.x + dc.origin.x;
    const int originY = dc.state.brushOrigin.y + dc.origin.y;
    switch (brush->style) {
        case BS_SOLID:
            *paint = raster::Paint::Solid(
                ColourValue(dc, brush->dcBrush ? dc.state.dcBrushColour : brush->colour));
            return true;
        case BS_HATCHED: {
            // An unknown hatch number falls back to the horizontal pattern rather than reading
            // past the table.
            const int hatch = brush->hatch >= 0 && brush->hatch < 6 ? brush->hatch : 0;
            const uint32_t ink = ColourValue(dc, brush->colour);
            const uint32_t back = ColourValue(dc, dc.state.bkColour);
            const bool opaque = dc.state.bkMode == OPAQUE;
            std::vector<uint32_t> values(64);
            std::vector<uint8_t> drawn(64);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // The shift brings column x to the lowest bit: in a row of 0x08 only x = 4
                    // gives 1, since 0x08 >> 3 is 1.
                    const bool on = (kHatches[hatch][y] >> (7 - x)) & 1;
                    values[y * 8 + x] = on ? ink : back;
                    // In transparent mode the gaps are marked as not drawn, so what lies beneath
                    // shows through; in opaque mode they get the background colour.
                    drawn[y * 8 + x] = on || opaque;
                }
            }
            *paint =
                raster::Paint::Pattern(8, 8, std::move(values), std::move(drawn), originX, originY);
            return true;
        }
        case BS_PATTERN: {
            // The cast comes before the multiplication so that the product is formed in size_t. An
            // empty pattern is refused because it has nothing to repeat.
            const size_t count = static_cast<size_t>(brush->patternWidth) * brush->patternHeight;
            if (count == 0) return false;
            std::vector<uint32_t> values(count);
            const uint32_t text = ColourValue(dc, dc.state.textColour);
            const uint32_t back = ColourValue(dc, dc.state.bkColour);
            for (size_t i = 0; i < count; ++i) {
                // In a monochrome pattern set bits take the background colour and clear bits the
                // text colour, both from the DC being drawn on. Coloured patterns convert each
                // stored colour to the surface's format.
                values[i] = brush->patternMonochrome ? (brush->patternBits[i] ? back : text)
                                                     : ColourValue(dc, brush->patternColours[i]);
            }
            *paint = raster::Paint::Pattern(brush->patternWidth, brush->patternHeight,
                                            std::move(values), {}, originX, originY);
            return true;
        }
        default:
            return false;
    }
}

// Builds the matrix afresh from the state in a fixed order: world transform, then window to
// viewport, then mirroring. The world transform counts only in GM_ADVANCED.
Matrix LogicalToDevice(const DcObject& dc) {
    const DcState& s = dc.state;
    Matrix m;
    if (s.graphicsMode == GM_ADVANCED) m = Matrix::FromXform(s.world);
    double sx = 1, sy = 1;
    // A zero window extent would divide by zero, so the scale then stays 1 and only the origins
    // apply.
    if (s.mapMode != MM_TEXT && s.windowExtent.cx != 0 && s.windowExtent.cy != 0) {
        sx = static_cast<double>(s.viewportExtent.cx) / s.windowExtent.cx;
        sy = static_cast<double>(s.viewportExtent.cy) / s.windowExtent.cy;
        if (s.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale but keep their own direction: 2 and -3 become 2 and
            // -2.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
    }
    // The window origin lands on the viewport origin. With a scale of 2, window origin 10 and
    // viewport origin 5, the offset is 5 - 20 = -15, so logical 10 maps to 20 - 15 = 5.
    m = m.Then(Matrix{sx, 0, 0, sy, s.viewportOrigin.x - s.windowOrigin.x * sx,
                      s.viewportOrigin.y - s.windowOrigin.y * sy});
    if (s.layout & LAYOUT_RTL) {
        const raster::Box box = dc.DeviceBox();
        // Mirroring maps x to width - 1 - x, so on a device 100 pixels wide column 0 becomes 99
        // and column 99 becomes 0.
        m = m.Then(Matrix{-1, 0, 0, 1, static_cast<double>(box.Width() - 1), 0});
    }
    return m;
}

raster::PointD ToDevice(const DcObject& dc, double x, double y) {
    return LogicalToDevice(dc).Apply(x, y);
}

POINT ToDevicePoint(const DcObject& dc, int x, int y) {
    const DcState& s = dc.state;
    const XFORM& w = s.world;
    // Unscaled and unturned, the mapping only moves whole pixels: the same numbers as the
    // matrix gives, with no matrix made for every point.
    if (s.mapMode == MM_TEXT && (s.layout & LAYOUT_RTL) == 0 &&
        (s.graphicsMode != GM_ADVANCED ||
         (w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0))) {
        // The sum is made in 64 bits and then limited, so extreme coordinates stop at the ends of
        // the LONG range instead of wrapping round.
        const auto move = [](int v, LONG to, LONG from) {
            return static_cast<LONG>(
                std::clamp<int64_t>(int64_t{v} + to - from, INT32_MIN, INT32_MAX));
        };
        return POINT{move(x, s.viewportOrigin.x, s.windowOrigin.x),
                     move(y, s.viewportOrigin.y, s.windowOrigin.y)};
    }
    const raster::PointD p = ToDevice(dc, x, y);
    // Halves round upwards, for negative values too: 2.5 gives 3 and -2.5 gives -2. Limiting comes
    // before the cast because converting an out-of-range double to an integer is undefined.
    auto round = [](double v) {
        const double r = std::floor(v + 0.5);
        return static_cast<LONG>(std::clamp(r, -2147483648.0, 2147483647.0));
    };
    return POINT{round(p.x), round(p.y)};
}

// The pointer is built in static storage by placement new, so no destructor runs for it at exit
// and code running late in shutdown can still reach the screen.
std::shared_ptr<ScreenBuffer>& ScreenSlot() {
    alignas(std::shared_ptr<ScreenBuffer>) static unsigned char
        storage[sizeof(std::shared_ptr<ScreenBuffer>)];
    static auto* slot = ::new (storage) std::shared_ptr<ScreenBuffer>();
    return *slot;
}

std::shared_ptr<ScreenBuffer> MakeScreen(int width, int height, int bitsPerPixel) {
    auto screen = std::make_shared<ScreenBuffer>();
    screen->width = width;
    screen->height = height;
    screen->bitsPerPixel = bitsPerPixel;
    // The pixels start as zero. At 1920x1080 with 32 bits a row takes 7680 bytes and the buffer
    // 8,294,400.
    screen->bits.assign(static_cast<size_t>(raster::RowStride(width, bitsPerPixel)) * height, 0);
    return screen;
}

// The default screen is made on first use, so a QxSetScreen call before that decides the size and
// the default is never allocated. The function takes no lock; callers must hold GdiLock while the
// slot is read or filled.
std::shared_ptr<ScreenBuffer> CurrentScreen() {
    std::shared_ptr<ScreenBuffer>& slot = ScreenSlot();
    if (slot == nullptr) slot = MakeScreen(1920, 1080, 32);
    return slot;
}

}  // namespace qx::gdi

using namespace qx::gdi;

QX_PLATFORM_API BOOL QxSetScreen(int width, int height, int bitsPerPixel) {
    // The limits also bound the memory: 16384 x 16384 pixels of 4 bytes come to 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(GdiLock());
    // Only the slot changes. DCs made earlier keep their shared pointer to the old buffer and go
    // on drawing there; new ones get this screen.
    ScreenSlot() = MakeScreen(width, height, bitsPerPixel);
    return TRUE;
}

namespace qx::gdi {

// Takes no lock itself. The DC keeps the origin and size it is given here, along with the screen
// current at this moment.
HDC MakeScreenDc(HWND window, POINT origin, int width, int height) {
    auto dc = std::make_unique<DcObject>();
    dc->target = window == nullptr ? DcObject::Target::Screen : DcObject::Target::Window;
    dc->screen = CurrentScreen();
    dc->window = window;
    dc->fromGetDC = true;
    dc->origin = origin;
    dc->viewWidth = width;
    dc->viewHeight = height;
    InitialiseState(dc->state);
    RetainState(dc->state);
    return reinterpret_cast<HDC>(AddObject(std::move(dc)));
}

// Every saved state owns references of its own, so each is released as well as the current one.
// DestroyObject comes last, and `dc` must not be used after it.
void FreeDc(DcObject* dc) {
    for (DcState& state : dc->saved)
        ReleaseState(state);
    dc->saved.clear();
    ReleaseState(dc->state);
    DestroyObject(dc);
}

}  // namespace qx::gdi

// The reference DC is only checked, and nothing is copied from it. The new DC has a single
// monochrome pixel to draw on until SelectObject gives it another bitmap.
QX_PLATFORM_API HDC WINAPI CreateCompatibleDC(HDC reference) {
    std::lock_guard lock(GdiLock());
    if (reference != nullptr && FindDc(reference) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<DcObject>();
    dc->target = DcObject::Target::Memory;
    InitialiseState(dc->state);
    dc->state.bitmap = DefaultBitmap();
    RetainState(dc->state);
    return reinterpret_cast<HDC>(AddObject(std::move(dc)));
}

QX_PLATFORM_API BOOL WINAPI DeleteDC(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FreeDc(dc);
    return TRUE;
}

// Returns the handle of the object replaced, which callers keep in order to select it back.
// Palettes and DCs are refused.
QX_PLATFORM_API HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ objectHandle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    GdiObject* object = FindObject(objectHandle);
    if (dc == nullptr || object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (object->kind) {
        case ObjectKind::Region: {
            // For a region the result is SelectClipRgn's integer code in the guise of a handle,
            // not a previous object.
            const int kind = SelectClipRgn(handle, static_cast<HRGN>(objectHandle));
            return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(kind));
        }
        case ObjectKind::Bitmap: {
            auto* bitmap = static_cast<BitmapObject*>(object);
            if (dc->target != DcObject::Target::Memory) return nullptr;
            // A bitmap may be in one DC at a time, tracked by `selectedIn`. Selecting it again
            // into the same DC is allowed, and stock bitmaps are exempt because all memory DCs
            // start on the same one.
            if (!bitmap->stock && bitmap->selectedIn != nullptr && bitmap->selectedIn != dc) {
                return nullptr;
            }
            // A DC draws on one bitmap: its path and clip belong to the old surface's size.
            BitmapObject* previous = dc->state.bitmap;
            SelectInto(dc->state, bitmap);
            if (!bitmap->stock) bitmap->selectedIn = dc;
            return HandleOf(previous);
        }
        case ObjectKind::Pen: {
            GdiObject* previous = dc->state.pen;
            SelectInto(dc->state, object);
            return HandleOf(previous);
        }
        case ObjectKind::Brush: {
            GdiObject* previous = dc->state.brush;
            SelectInto(dc->state, object);
            return HandleOf(previous);
        }
        case ObjectKind::Font: {
            GdiObject* previous = dc->state.font;
            SelectInto(dc->state, object);
            return HandleOf(previous);
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

// DCs are turned away because they must go through DeleteDC, which also releases their saved
// states.
QX_PLATFORM_API BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    std::lock_guard lock(GdiLock());
    GdiObject* object = FindObject(handle);
    if (object == nullptr || object->kind == ObjectKind::Dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Deleting a stock object reports success and does nothing, so callers need not tell stock
    // objects from their own.
    if (object->stock) return TRUE;
    if (object->references > 0) {
        // A bitmap in a DC cannot go; a pen, brush or font goes once no DC holds it.
        if (object->kind == ObjectKind::Bitmap) return FALSE;
        object->deletePending = true;
        return TRUE;
    }
    DestroyObject(object);
    return TRUE;
}

QX_PLATFORM_API HGDIOBJ WINAPI GetCurrentObject(HDC handle, UINT type) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) return nullptr;
    switch (type) {
        case OBJ_PEN:
        case OBJ_EXTPEN:
            return HandleOf(dc->state.pen);
        case OBJ_BRUSH:
            return HandleOf(dc->state.brush);
        case OBJ_FONT:
            return HandleOf(dc->state.font);
        case OBJ_PAL:
            return HandleOf(dc->state.palette);
        case OBJ_BITMAP:
            // Screen and window DCs have no bitmap object behind them, so they answer null.
            return dc->target == DcObject::Target::Memory ? HandleOf(dc->state.bitmap) : nullptr;
        default:
            return nullptr;
    }
}

QX_PLATFORM_API DWORD WINAPI GetObjectType(HGDIOBJ handle) {
    std::lock_guard lock(GdiLock());
    GdiObject* object = FindObject(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind) {
        case ObjectKind::Pen:
            return static_cast<PenObject*>(object)->extended ? OBJ_EXTPEN : OBJ_PEN;
        case ObjectKind::Brush:
            return OBJ_BRUSH;
        case ObjectKind::Bitmap:
            return OBJ_BITMAP;
        case ObjectKind::Region:
            return OBJ_REGION;
        case ObjectKind::Font:
            return OBJ_FONT;
        case ObjectKind::Palette:
            return OBJ_PAL;
        case ObjectKind::Dc:
            return static_cast<DcObject*>(object)->target == DcObject::Target::Memory ? OBJ_MEMDC
                                                                                      : OBJ_DC;
    }
    return 0;
}

// Returns the new depth, which is also the number RestoreDC accepts for this state: the first save
// gives 1, and 0 means failure. The path lives in DcObject outside DcState, so it is not saved.
QX_PLATFORM_API int WINAPI SaveDC(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) return 0;
    dc->saved.push_back(dc->state);
    RetainState(dc->saved.back());
    return static_cast<int>(dc->saved.size());
}

QX_PLATFORM_API BOOL WINAPI RestoreDC(HDC handle, int which) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) return FALSE;
    const int depth = static_cast<int>(dc->saved.size());
    // A positive number names a saved state; a negative one counts back from the latest.
    const int target = which < 0 ? depth + which + 1 : which;
    if (target < 1 || target > depth) return FALSE;
    // Moved out, not copied: the saved state is dropped below. The moved-from state keeps its
    // object pointers, so the retain here and its release there still balance.
    DcState restored = std::move(dc->saved[static_cast<size_t>(target - 1)]);
    // The references are taken before anything is released, so objects shared by the restored and
    // dropped states never fall to zero in between.
    RetainState(restored);
    // The named state goes together with all those saved after it: restoring 2 out of 3 releases
    // states 3 and 2 and leaves one.
    for (int i = depth - 1; i >= target - 1; --i)
        ReleaseState(dc->saved[static_cast<size_t>(i)]);
    dc->saved.resize(static_cast<size_t>(target - 1));
    ReleaseState(dc->state);
    dc->state = std::move(restored);
    // The restored bitmap can differ from the one just replaced, so its owner is recorded again
    // for the check in SelectObject.
    if (dc->state.bitmap != nullptr && !dc->state.bitmap->stock) dc->state.bitmap->selectedIn = dc;
    return TRUE;
}

// Painting writes straight to the surface's pixels, so there is no batch to send.
QX_PLATFORM_API BOOL WINAPI GdiFlush() {
    return TRUE;
}

// Device contexts of the stand-in: memory DCs over a selected bitmap, the screen DC and the
// DCs of stand-in windows (views of the screen). Everything a DC draws goes through
// PaintArea or PlotInk, which clip to the DC's surface and clip region.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/raster/geometry.h"
#include "platform/raster/paint.h"
#include "platform/win32/gdi_matrix.h"
#include "platform/win32/gdi_objects.h"

namespace qx::gdi {

// The stand-in screen's pixels; DCs share it so that a resized screen outlives its DCs.
struct ScreenBuffer {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    std::vector<uint8_t> bits;
    std::vector<RGBQUAD> palette;
    uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};  // 16 bits: 5-6-5, like device bitmaps

    raster::PixelSurface Surface() {
        return raster::PixelSurface(bits.data(), width, height, bitsPerPixel, true, &palette,
                                    masks);
    }
};
std::shared_ptr<ScreenBuffer> CurrentScreen();

struct DcState {
    PenObject* pen = nullptr;
    BrushObject* brush = nullptr;
    FontObject* font = nullptr;
    BitmapObject* bitmap = nullptr;  // memory DCs only
    PaletteObject* palette = nullptr;

    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bkColour = RGB(255, 255, 255);
    COLORREF textColour = RGB(0, 0, 0);
    UINT textAlign = 0;
    int textCharacterExtra = 0;  // SetTextCharacterExtra
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    float miterLimit = 10.0f;
    POINT brushOrigin{0, 0};
    COLORREF dcBrushColour = RGB(255, 255, 255);
    COLORREF dcPenColour = RGB(0, 0, 0);
    POINT position{0, 0};

    int graphicsMode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrigin{0, 0};
    POINT viewportOrigin{0, 0};
    SIZE windowExtent{1, 1};
    SIZE viewportExtent{1, 1};
    DWORD layout = 0;

    std::optional<raster::Region> clip;  // device coordinates; none: the whole surface
};

struct DcObject : GdiObject {
    enum class Target { Memory, Screen, Window };

    DcObject() : GdiObject(ObjectKind::Dc) {}
    ~DcObject() override;

    Target target = Target::Memory;
    std::shared_ptr<ScreenBuffer> screen;  // screen and window DCs
    HWND window = nullptr;
    bool fromGetDC = false;
    POINT origin{0, 0};  // of device (0, 0) on the screen, for window DCs
    int viewWidth = 0;   // window DCs: the size of their part of the screen
    int viewHeight = 0;

    DcState state;
    std::vector<DcState> saved;

    // The path being recorded (device coordinates) and whether it is open or complete.
    enum class PathStatus { None, Open, Closed };
    PathStatus pathStatus = PathStatus::None;
    std::vector<raster::Figure> path;
    bool pathFigureOpen = false;  // the last figure takes further lines

    raster::PixelSurface Surface() const;
    raster::Box DeviceBox() const;  // {0, 0, width, height} of what the DC draws on
};

DcObject* FindDc(HDC dc);
// A DC of the screen (null window) or of a stand-in window's part of it, for GetDC.
HDC MakeScreenDc(HWND window, POINT origin, int width, int height);
// Ends a DC with its saved states.
void FreeDc(DcObject* dc);
HDC HandleOf(DcObject* dc);

// Moves `state` to hold `object` in the slot of its kind (the previous one is released).
void SelectInto(DcState& state, GdiObject* object);
void RetainState(DcState& state);
void ReleaseState(DcState& state);

// The DC's drawable pixels in device coordinates: its surface, cut by its clip region.
raster::Region VisibleRegion(const DcObject& dc);
// `area` cut to VisibleRegion without making that region.
void IntersectVisible(const DcObject& dc, raster::Region* area);
// Writes `paint` over `area` (device coordinates) where the DC may draw.
void PaintArea(DcObject& dc, const raster::Region& area, const raster::Paint& paint, int rop2);
void PaintBox(DcObject& dc, const raster::Box& box, const raster::Paint& paint, int rop2);

// Paints of the DC's current objects, as pixel values of its surface; false for a null brush
// or pen.
bool BrushPaint(const DcObject& dc, const BrushObject* brush, raster::Paint* paint);
uint32_t ColourValue(const DcObject& dc, COLORREF colour);
COLORREF PenColour(const DcObject& dc, const PenObject* pen);

// The transform from logical to device coordinates (world, window/viewport, mirroring).
Matrix LogicalToDevice(const DcObject& dc);
raster::PointD ToDevice(const DcObject& dc, double x, double y);
POINT ToDevicePoint(const DcObject& dc, int x, int y);

}  // namespace qx::gdi

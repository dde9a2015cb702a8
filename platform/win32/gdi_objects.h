// The stand-in's GDI objects and their handle table. Handles are the objects' addresses,
// checked against the table before use, so a deleted or foreign handle is refused. One lock
// guards every GDI call: objects are shared between DCs and threads.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/raster/pixel_surface.h"
#include "platform/raster/region.h"
#include "platform/win32/gdi.h"

namespace qx::gdi {

enum class ObjectKind { Pen, Brush, Bitmap, Region, Font, Palette, Dc };

struct DcObject;

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    ObjectKind kind;
    bool stock = false;
    // DC states (current and saved) that hold the object selected; DeleteObject of a
    // selected pen, brush or font waits until the last one lets go.
    int references = 0;
    bool deletePending = false;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(ObjectKind::Pen) {}
    bool extended = false;   // made by ExtCreatePen (OBJ_EXTPEN)
    DWORD style = PS_SOLID;  // the whole style word: type, style, cap and join
    int width = 0;           // 0 and 1 are one pixel
    COLORREF colour = 0;
    UINT brushStyle = BS_SOLID;
    ULONG_PTR hatch = 0;
    std::vector<DWORD> userStyle;
    bool dcPen = false;  // the DC_PEN stock pen: its colour is the DC's

    DWORD Style() const { return style & PS_STYLE_MASK; }
    bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(ObjectKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    int hatch = 0;
    bool dcBrush = false;  // DC_BRUSH: its colour is the DC's
    // Pattern brushes keep a copy of the pattern: colours, or bits of a monochrome pattern
    // (drawn in the DC's text and background colours when used).
    HBITMAP patternSource = nullptr;
    int patternWidth = 0;
    int patternHeight = 0;
    bool patternMonochrome = false;
    std::vector<COLORREF> patternColours;  // row 0 at the top
    std::vector<uint8_t> patternBits;
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
    int width = 0;
    int height = 0;
    int bitsPerPixel = 1;
    bool dibSection = false;
    bool topDown = true;  // device bitmaps are kept top-down
    std::vector<RGBQUAD> palette;
    uint32_t masks[3] = {0, 0, 0};
    BITMAPINFOHEADER header{};  // of a DIB section, as GetObjectW answers it
    std::vector<uint8_t> storage;
    DcObject* selectedIn = nullptr;

    uint8_t* Bits() { return storage.data(); }
    raster::PixelSurface Surface() {
        return raster::PixelSurface(storage.data(), width, height, bitsPerPixel, topDown, &palette,
                                    masks);
    }
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(ObjectKind::Region) {}
    raster::Region region;
};

// The text calls own how fonts are made; GDI keeps their description for selection and
// GetObjectW.
struct FontObject : GdiObject {
    FontObject() : GdiObject(ObjectKind::Font) {}
    LOGFONTW logFont{};
};

struct PaletteObject : GdiObject {
    PaletteObject() : GdiObject(ObjectKind::Palette) {}
    std::vector<RGBQUAD> entries;
};

std::recursive_mutex& GdiLock();

// Takes ownership and gives the handle.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
GdiObject* FindObject(HGDIOBJ handle);
template <typename T>
T* FindAs(HGDIOBJ handle, ObjectKind kind) {
    GdiObject* object = FindObject(handle);
    return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
}
// Frees the object now (its handle is gone).
void DestroyObject(GdiObject* object);
HGDIOBJ HandleOf(const GdiObject* object);

// Selection bookkeeping: a state of a DC starts or stops holding `object`.
void Retain(GdiObject* object);
void Release(GdiObject* object);

// The stock objects (made once, never freed).
GdiObject* Stock(int index);

}  // namespace qx::gdi

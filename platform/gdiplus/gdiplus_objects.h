// The stand-in objects behind the opaque GDI+ handles, shared by the files of the flat
// interface. Every handle the stand-in answers points at one of these.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/stream.h"
#include "platform/gdiplus/affine.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_types.h"

namespace qx::gdip {

// ---- Matrices ----
struct MatrixImpl : GpMatrix {
    Affine value;
};
inline MatrixImpl* Impl(GpMatrix* m) {
    return static_cast<MatrixImpl*>(m);
}
inline const MatrixImpl* Impl(const GpMatrix* m) {
    return static_cast<const MatrixImpl*>(m);
}

// ---- Paths ----
struct PathData {
    std::vector<GpPointF> points;
    std::vector<BYTE> types;
    FillMode fill = FillModeAlternate;
};

struct PathImpl : GpPath {
    PathData data;
    bool startFigure = true;  // the next point begins a new figure
};
inline PathImpl* Impl(GpPath* p) {
    return static_cast<PathImpl*>(p);
}
inline const PathImpl* Impl(const GpPath* p) {
    return static_cast<const PathImpl*>(p);
}

// ---- Bitmaps ----
struct LockState {
    bool active = false;
    GpRect rect{};
    UINT mode = 0;
    PixelFormat format = 0;
    INT stride = 0;
    std::vector<uint8_t> buffer;  // the converted copy, when the caller's format differs
    void* scan0 = nullptr;
};

// One frame or page of a decoded image, in a format bitmaps keep.
struct FrameData {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat32bppARGB;
    INT stride = 0;
    std::vector<uint8_t> pixels;  // top-down rows of stride bytes
    std::vector<ARGB> palette;
    UINT paletteFlags = 0;
};

// A property item's value, kept in this machine's byte order.
struct PropertyData {
    PROPID id = 0;
    WORD type = 0;
    std::vector<uint8_t> value;
};

// A reference on a COM stream, released with its owner.
class StreamRef {
public:
    StreamRef() = default;
    explicit StreamRef(IStream* stream) : stream_(stream) {
        if (stream_ != nullptr) stream_->AddRef();
    }
    StreamRef(const StreamRef&) = delete;
    StreamRef& operator=(const StreamRef&) = delete;
    StreamRef(StreamRef&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
    StreamRef& operator=(StreamRef&& other) noexcept {
        if (this != &other) {
            Reset();
            stream_ = std::exchange(other.stream_, nullptr);
        }
        return *this;
    }
    ~StreamRef() { Reset(); }
    void Reset() {
        if (stream_ != nullptr) std::exchange(stream_, nullptr)->Release();
    }
    IStream* get() const { return stream_; }

private:
    IStream* stream_ = nullptr;
};

struct SaveSession;  // a multi-frame save in progress (image_encoders.h)

struct BitmapImpl : GpBitmap {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat32bppARGB;
    INT stride = 0;  // may be negative for a caller's bottom-up memory
    std::vector<uint8_t> storage;
    uint8_t* scan0 = nullptr;  // storage, or the caller's memory
    std::vector<ARGB> palette;
    UINT paletteFlags = 0;
    REAL dpiX = 96;
    REAL dpiY = 96;
    LockState lock;
    int graphicsBusy = 0;  // graphics holding a DC on this bitmap
    // What a decoder made: the file's format, its frames along one dimension (the active one
    // is also in storage), its property items and flags.
    GUID rawFormat = ImageFormatMemoryBMP;
    GUID frameDimension = FrameDimensionPage;
    std::vector<FrameData> frames;
    UINT activeFrame = 0;
    std::vector<PropertyData> properties;
    UINT imageFlags = 0;
    StreamRef source;  // the stream a loaded image came from, held as GDI+ holds it
    std::shared_ptr<SaveSession> saving;

    uint8_t* Row(int y) const { return scan0 + static_cast<ptrdiff_t>(y) * stride; }
};
inline BitmapImpl* Impl(GpImage* i) {
    return static_cast<BitmapImpl*>(static_cast<GpBitmap*>(i));
}
inline const BitmapImpl* Impl(const GpImage* i) {
    return static_cast<const BitmapImpl*>(static_cast<const GpBitmap*>(i));
}

// ---- Brushes ----
struct Blend {
    std::vector<REAL> factors;
    std::vector<REAL> positions;
};
struct PresetBlend {
    std::vector<ARGB> colours;
    std::vector<REAL> positions;
};

struct Texels {
    int width = 0;
    int height = 0;
    std::vector<ARGB> argb;  // straight alpha, row 0 at the top
};

struct BrushImpl : GpBrush {
    BrushType type = BrushTypeSolidColor;
    ARGB colour = 0;  // solid
    HatchStyle hatch = HatchStyleHorizontal;
    ARGB fore = 0;
    ARGB back = 0;
    std::shared_ptr<const Texels> texels;  // texture
    GpWrapMode wrap = WrapModeTile;
    Affine transform;
    // Linear gradient: its rectangle, end colours, and t = tx * x + ty * y + t0 in brush space.
    GpRectF rect{};
    ARGB colours[2] = {0, 0};
    double tx = 0, ty = 0, t0 = 0;
    Blend blend;
    PresetBlend preset;
    BOOL gamma = FALSE;
    // Path gradient: the boundary (one closed polygon), the centre and the surround colours.
    std::vector<GpPointF> boundary;
    GpPointF centre{};
    ARGB centreColour = 0xFFFFFFFF;
    std::vector<ARGB> surround;
    REAL focusX = 0, focusY = 0;
};
inline BrushImpl* Impl(GpBrush* b) {
    return static_cast<BrushImpl*>(b);
}
inline const BrushImpl* Impl(const GpBrush* b) {
    return static_cast<const BrushImpl*>(b);
}
// The derived brush handles share the brush's address.
template <typename Handle>
Handle* HandleAs(BrushImpl* b) {
    return reinterpret_cast<Handle*>(static_cast<GpBrush*>(b));
}

// ---- Pens ----
struct PenImpl : GpPen {
    REAL width = 1;
    GpUnit unit = UnitWorld;
    BrushImpl brush;
    DashStyle dash = DashStyleSolid;
    std::vector<REAL> dashArray;  // in pen widths (custom)
    REAL dashOffset = 0;
    DashCap dashCap = DashCapFlat;
    LineCap startCap = LineCapFlat;
    LineCap endCap = LineCapFlat;
    LineJoin join = LineJoinMiter;
    REAL miterLimit = 10;
    PenAlignment alignment = PenAlignmentCenter;
    Affine transform;
};
inline PenImpl* Impl(GpPen* p) {
    return static_cast<PenImpl*>(p);
}
inline const PenImpl* Impl(const GpPen* p) {
    return static_cast<const PenImpl*>(p);
}

// ---- Regions: a tree of combinations over rectangles and paths ----
struct RegionNode {
    enum class Kind { Empty, Infinite, Rect, Path, Combine };
    Kind kind = Kind::Infinite;
    GpRectF rect{};
    PathData path;
    CombineMode mode = CombineModeReplace;
    std::shared_ptr<const RegionNode> left;
    std::shared_ptr<const RegionNode> right;
};
using RegionTree = std::shared_ptr<const RegionNode>;

struct RegionImpl : GpRegion {
    RegionTree root;
};
inline RegionImpl* Impl(GpRegion* r) {
    return static_cast<RegionImpl*>(r);
}
inline const RegionImpl* Impl(const GpRegion* r) {
    return static_cast<const RegionImpl*>(r);
}

// ---- Image attributes ----
struct ImageAttributesImpl : GpImageAttributes {
    bool hasMatrix = false;
    ColorMatrix matrix{};
    bool hasKeys = false;
    ARGB keyLow = 0;
    ARGB keyHigh = 0;
    GpWrapMode wrap = WrapModeClamp;
    ARGB wrapColour = 0;
    std::vector<ColorMap> remap;  // applied before the keys and the matrix
};
inline ImageAttributesImpl* Impl(GpImageAttributes* a) {
    return static_cast<ImageAttributesImpl*>(a);
}
inline const ImageAttributesImpl* Impl(const GpImageAttributes* a) {
    return static_cast<const ImageAttributesImpl*>(a);
}

// ---- Fonts and string formats ----
struct FontImpl : GpFont {
    std::u16string family;
    REAL size = 0;
    INT style = FontStyleRegular;
    Unit unit = UnitPoint;
};
inline const FontImpl* Impl(const GpFont* f) {
    return static_cast<const FontImpl*>(f);
}
inline FontImpl* Impl(GpFont* f) {
    return static_cast<FontImpl*>(f);
}

struct StringFormatImpl : GpStringFormat {
    INT flags = 0;
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
    INT hotkeyPrefix = HotkeyPrefixNone;
    bool typographic = false;  // no padding around the text
    bool shared = false;       // a generic format: never freed
};
inline StringFormatImpl* Impl(GpStringFormat* f) {
    return static_cast<StringFormatImpl*>(f);
}
inline const StringFormatImpl* Impl(const GpStringFormat* f) {
    return static_cast<const StringFormatImpl*>(f);
}

// ---- Graphics ----
struct GraphicsStateData {
    Affine world;
    GpUnit pageUnit = UnitDisplay;
    REAL pageScale = 1;
    SmoothingMode smoothing = SmoothingModeNone;
    PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
    CompositingMode compositing = CompositingModeSourceOver;
    CompositingQuality compositingQuality = CompositingQualityDefault;
    InterpolationMode interpolation = InterpolationModeBilinear;
    TextRenderingHint textHint = TextRenderingHintSystemDefault;
    INT textContrast = 4;
    RegionTree clip;  // device space; null: no clip
    INT originX = 0;
    INT originY = 0;
};

struct GraphicsImpl : GpGraphics {
    HDC dc = nullptr;      // graphics from a DC
    double dcOriginX = 0;  // where the DC put its logical origin when the graphics was made
    double dcOriginY = 0;
    BitmapImpl* bitmap = nullptr;  // graphics on an image
    REAL dpiX = 96;
    REAL dpiY = 96;
    GraphicsStateData state;
    std::vector<std::pair<GraphicsState, GraphicsStateData>> saved;
    GraphicsState nextState = 1;
    // GetDC: while a DC is held every other call answers ObjectBusy.
    bool dcHeld = false;
    HDC heldDc = nullptr;
    HBITMAP heldBitmap = nullptr;
    HGDIOBJ heldPrevious = nullptr;
    std::vector<uint32_t> heldSnapshot;
    uint32_t* heldBits = nullptr;
};
inline GraphicsImpl* Impl(GpGraphics* g) {
    return static_cast<GraphicsImpl*>(g);
}
inline const GraphicsImpl* Impl(const GpGraphics* g) {
    return static_cast<const GraphicsImpl*>(g);
}

// Makes a stand-in object, answering null when memory runs out.
template <typename T, typename... Args>
T* MakeObject(Args&&... args) {
    try {
        return std::make_unique<T>(std::forward<Args>(args)...).release();
    } catch (...) {
        return nullptr;
    }
}
template <typename T>
void FreeObject(T* object) {
    std::unique_ptr<T> owner(object);
}

}  // namespace qx::gdip

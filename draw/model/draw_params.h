// CDrawParams: how a picture is placed and shown (display mode and alignment, frame of an
// image strip, transparency, mirroring, source inset, scale, tile limits, opacity), read and
// set by other modules through its table of 42 accessors only: the table's slot order is the
// interface, the field layout is not. CDrawParamsRef is the reference-counted form that
// images share.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/model/colour.h"
#include "draw/model/render_provider.h"
#include "platform/win32/gdi_types.h"
#include "vm/protocol/image_library_view.h"

class CXSerialBuffer;

class CDrawParams : public IDrawParamsView {
public:
    // Display modes (low 16 bits of the display flags) and options (high bits).
    static constexpr uint32_t kModeNatural = 1;
    static constexpr uint32_t kModeNaturalCentred = 2;
    static constexpr uint32_t kModeStretched = 3;
    static constexpr uint32_t kModeTiled = 4;
    static constexpr uint32_t kModeMask = 0xFFFF;
    static constexpr uint32_t kCentreVertically = 0x10000;
    static constexpr uint32_t kAlignBottom = 0x20000;
    static constexpr uint32_t kCentreHorizontally = 0x40000;
    static constexpr uint32_t kAlignRight = 0x80000;
    static constexpr uint32_t kWholeStrip = 0x400000;
    static constexpr uint32_t kKeepSquare = 0x1000000;
    static constexpr uint32_t kIgnoreScale = 0x2000000;

    static constexpr int32_t kTransparencyImage = 1;
    static constexpr int32_t kLastTransparencyMode = 6;
    static constexpr int32_t kMaxFrameGrid = 65535;
    static constexpr uint32_t kDefaultTransparentColour = 0xFF00FF;
    // Negative: the render provider belongs to the parameters; below -1: the opacity applies.
    static constexpr int32_t kOwnerMarkerDefault = -2;

    CDrawParams() = default;
    // A copy for another holder: the point is cleared and the provider shared.
    CDrawParams(const CDrawParams& other);
    CDrawParams& operator=(const CDrawParams&) = delete;  // Assign says what is copied
    ~CDrawParams();

    // ---- The accessor table, in slot order ----
    void Reserved0() override {}
    int32_t AddRef() override { return 0; }
    int32_t Release() override { return ReleaseImpl(); }
    CDrawParams* pGetParams() override { return this; }
    virtual void SetDisplayFlags(uint32_t flags) { m_nDisplayFlags = flags; }
    virtual uint32_t nGetDisplayFlags() const { return m_nDisplayFlags; }
    // Modes 0 to 6; other values are ignored.
    virtual void SetTransparencyMode(int32_t mode);
    virtual int32_t nGetTransparencyMode() const { return m_nTransparencyMode; }
    // Each value clamped (nClampFrameGrid); the current frame becomes the first.
    virtual void SetFrameGrid(int32_t columns, int32_t rows);
    virtual int32_t nGetFrameColumns() const { return m_nFrameColumns; }
    virtual int32_t nGetFrameRows() const { return m_nFrameRows; }
    virtual int32_t nGetSourceInset() const { return m_nSourceInset; }
    virtual void SetSourceInset(int32_t pixels) { m_nSourceInset = pixels; }
    // Takes a 1-based index (below 1: the first frame); answers the previous 1-based index.
    virtual int32_t nSetCurrentFrame(int32_t index);
    virtual int32_t nGetCurrentFrame() const { return m_nCurrentFrame; }  // 0-based
    virtual void SetValue24(int32_t value) { m_nValue24 = value; }
    virtual int32_t nGetValue24() const { return m_nValue24; }
    virtual void SetPoint(const POINT* point);
    virtual void GetPoint(POINT* point) const;
    virtual void SetMirrorX(int32_t mirror) { m_nMirrorX = mirror; }
    virtual void SetMirrorY(int32_t mirror) { m_nMirrorY = mirror; }
    virtual int32_t nGetMirrorX() const { return m_nMirrorX; }
    virtual int32_t nGetMirrorY() const { return m_nMirrorY; }
    // Whether the picture's placement depends on the destination's size.
    virtual bool bPlacementDependsOnSize() const;
    // Ignores "not given" and the transparent colours.
    virtual void SetTransparentColour(ColourValue colour);
    virtual void GetTransparentColour(ColourValue* colour) const;
    // Answers whether the picture is scaled (either factor other than 1).
    virtual bool bSetScale(double x, double y);
    virtual void SetTileLimits(int32_t columns, int32_t rows);
    virtual int32_t nGetValue72() const { return m_nValue72; }
    virtual void SetValue72(int32_t value) { m_nValue72 = value; }
    virtual int32_t nGetValue76() const { return m_nValue76; }
    virtual void SetValue76(int32_t value) { m_nValue76 = value; }
    virtual int32_t nGetValue80() const { return m_nValue80; }
    virtual void SetValue80(int32_t value) { m_nValue80 = value; }
    virtual int32_t nGetValue84() const { return m_nValue84; }
    virtual void SetValue84(int32_t value) { m_nValue84 = value; }
    virtual void GetScale(double* x, double* y) const;
    virtual int32_t nGetOptions2() const { return m_nOptions2; }
    virtual void SetOptions2(int32_t options) { m_nOptions2 = options; }
    virtual int32_t nGetTileColumns() const { return m_nTileColumns; }
    virtual int32_t nGetTileRows() const { return m_nTileRows; }
    // Slot 41: the reference-counted form's release; 0 for plain parameters.
    virtual int32_t ReleaseImpl() { return 0; }

    // ---- Module side ----
    // Copies the placement fields; the scaled flag, options 2, the reserved word, the owner
    // marker and the opacity stay.
    void Assign(const CDrawParams& other);
    bool bEquals(const CDrawParams& other) const;
    // Column and row of the current frame in the strip.
    int32_t GetFrameColumn() const;
    int32_t GetFrameRow() const;

    // A frame-grid count within 1..65535.
    static int32_t nClampFrameGrid(int32_t value) {
        return value <= 0 ? 1 : (value > kMaxFrameGrid ? kMaxFrameGrid : value);
    }

    bool bIsScaled() const { return m_nScaled != 0; }
    uint8_t nGetOpacity() const { return m_nOpacity; }
    void SetOpacity(uint8_t opacity) { m_nOpacity = opacity; }
    // The opacity to draw with: the opacity while the marker says it applies, else opaque.
    uint8_t nGetEffectiveOpacity() const;
    int32_t nGetOwnerMarker() const { return m_nOwnerMarker; }
    IRenderProvider* pGetRenderProvider() const { return m_pRenderProvider; }
    // Replaces the provider (referenced) while the parameters own one; false otherwise.
    bool bSetRenderProvider(IRenderProvider* provider);

private:
    // The record reader stores the words as they were written.
    friend CXSerialBuffer& ReadDrawParams(CXSerialBuffer& buffer, CDrawParams* params);

    uint32_t m_nDisplayFlags = kModeNatural;
    int32_t m_nTransparencyMode = 2;
    int32_t m_nFrameColumns = 1;
    int32_t m_nFrameRows = 1;
    int32_t m_nSourceInset = 0;
    int32_t m_nValue24 = 0;
    POINT m_point = {0, 0};
    int32_t m_nMirrorX = 0;
    int32_t m_nMirrorY = 0;
    ColourValue m_transparentColour = kDefaultTransparentColour;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    int32_t m_nTileColumns = 0;
    int32_t m_nTileRows = 0;
    int32_t m_nValue72 = 10;
    int32_t m_nValue76 = 1;
    int32_t m_nValue80 = 0;
    int32_t m_nValue84 = 0;
    int32_t m_nCurrentFrame = 0;
    int32_t m_nScaled = 0;
    int32_t m_nOptions2 = 0;
    int32_t m_nReserved = 0;
    int32_t m_nOwnerMarker = kOwnerMarkerDefault;
    IRenderProvider* m_pRenderProvider = nullptr;
    uint8_t m_nOpacity = 255;
};

// The release side of CDrawParamsRef: one slot.
class IDrawParamsRelease {
public:
    virtual int32_t Release() = 0;

protected:
    ~IDrawParamsRelease() = default;
};

// Draw parameters shared by reference count; made with one reference, destroyed by the
// last Release.
class CDrawParamsRef final : public CDrawParams, public IDrawParamsRelease {
public:
    CDrawParamsRef() = default;
    explicit CDrawParamsRef(const CDrawParams& other) : CDrawParams(other) {}
    CDrawParamsRef(const CDrawParamsRef&) = delete;
    CDrawParamsRef& operator=(const CDrawParamsRef&) = delete;

    int32_t AddRef() override;
    int32_t Release() override { return ReleaseImpl(); }
    int32_t ReleaseImpl() override;
    int32_t nGetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

private:
    ~CDrawParamsRef() = default;

    std::atomic<int32_t> m_nRefCount{1};
};

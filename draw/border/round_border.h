// CRoundBorder: the frame drawn around a rectangle: four sides (top, left, bottom, right), each
// with its own style, thickness, colour and opacity, four corners (top-left, top-right,
// bottom-left, bottom-right), square or rounded with their own radii, and a background. Other
// modules reach it by slot, so the operations keep their order. Reference-counted; the last
// Release destroys it through its second interface.
//
// Stored as one sized record of a serialization buffer, versions 1 to 4; earlier versions are
// prefixes of version 4.
#pragma once

#include <atomic>
#include <cstdint>

#include "draw/destructible.h"
#include "draw/model/colour.h"

class CMemBlock;
class CXSerialBuffer;

namespace border_styles {
inline constexpr int32_t kSolid = 1;
inline constexpr int32_t kDashed = 2;
inline constexpr int32_t kDotted = 3;
inline constexpr int32_t kDashDot = 4;
}  // namespace border_styles

// Position codes of the getters; a corner is the OR of its two sides.
namespace border_positions {
inline constexpr int32_t kLeft = 1;
inline constexpr int32_t kRight = 2;
inline constexpr int32_t kTop = 4;
inline constexpr int32_t kBottom = 8;
inline constexpr int32_t kTopLeft = kTop | kLeft;
inline constexpr int32_t kTopRight = kTop | kRight;
inline constexpr int32_t kBottomLeft = kBottom | kLeft;
inline constexpr int32_t kBottomRight = kBottom | kRight;
}  // namespace border_positions

struct STBorderSide {
    int32_t nStyle = border_styles::kSolid;
    double dThickness = 0.0;
    ColourValue colour = gDefaultColour;
    int32_t bVisible = 0;
    uint8_t nOpacity = 255;
    uint8_t bSet = 0;
};

struct STBorderCorner {
    int32_t nKind = 0;  // 0 square, non-zero rounded
    double dVerticalRadius = 0.0;
    double dHorizontalRadius = 0.0;
    uint8_t bSet = 0;
};

struct STBorderBackground {
    ColourValue colour{kColourNone};
    int32_t nKind = 0;  // the brush kinds: 0 solid, 1 hatched, 3 none
    int32_t nHatch = 6;
    uint8_t nOpacity = 255;
    uint8_t bSet = 0;
};

// The border as other modules reach it, by slot.
class IRoundBorder {
public:
    virtual int32_t AddRef() = 0;                         // 0
    virtual int32_t Release() = 0;                        // 1
    virtual int32_t nGetKind() const = 0;                 // 2: 9
    virtual const STBorderSide* pGetTopSide() const = 0;  // 3
    virtual STBorderSide* pGetTopSide() = 0;              // 4
    virtual const STBorderSide* pGetLeftSide() const = 0;
    virtual STBorderSide* pGetLeftSide() = 0;
    virtual const STBorderSide* pGetBottomSide() const = 0;
    virtual STBorderSide* pGetBottomSide() = 0;
    virtual const STBorderSide* pGetRightSide() const = 0;
    virtual STBorderSide* pGetRightSide() = 0;
    virtual const STBorderCorner* pGetTopLeftCorner() const = 0;  // 11
    virtual STBorderCorner* pGetTopLeftCorner() = 0;
    virtual const STBorderCorner* pGetTopRightCorner() const = 0;
    virtual STBorderCorner* pGetTopRightCorner() = 0;
    virtual const STBorderCorner* pGetBottomLeftCorner() const = 0;
    virtual STBorderCorner* pGetBottomLeftCorner() = 0;
    virtual const STBorderCorner* pGetBottomRightCorner() const = 0;
    virtual STBorderCorner* pGetBottomRightCorner() = 0;  // 18
    virtual void SetAllWidths(double thickness) = 0;      // 19
    virtual void SetAllColours(ColourValue colour) = 0;
    virtual void SetAllVisible(int32_t visible) = 0;  // the value as given
    virtual void SetAllCorners(int32_t kind, double horizontalRadius, double verticalRadius) = 0;
    // 23: a painted background, or else bHasVisibleSide.
    virtual bool bIsVisible() const = 0;
    virtual bool bSameSideColours() const = 0;  // colours and opacities
    // Equal kinds, and square, or every corner with the same radius both ways.
    virtual bool bSameCorners() const = 0;
    virtual bool bNeedsGeneralDrawing() const = 0;
    virtual IRoundBorder* pClone() const = 0;  // 27: count 1
    virtual bool bSameWidths() const = 0;
    virtual bool bAllSidesVisible() const = 0;
    virtual bool bSameStyles() const = 0;
    virtual bool bIsUniform() const = 0;  // 31
    virtual const STBorderBackground* pGetBackground() const = 0;
    virtual STBorderBackground* pGetBackground() = 0;
    // 34: 5 top-left, 6 top-right, 9 bottom-left, any other bottom-right.
    virtual const STBorderCorner* pGetCorner(int32_t code) const = 0;
    virtual STBorderCorner* pGetCorner(int32_t code) = 0;
    // 36: 4 top, 1 left, 8 bottom, any other right.
    virtual const STBorderSide* pGetSide(int32_t code) const = 0;
    virtual STBorderSide* pGetSide(int32_t code) = 0;
    virtual void CopyFrom(const IRoundBorder* other) = 0;  // 38
    virtual bool bSaveToBlock(CMemBlock* block) const = 0;
    virtual bool bLoadFromBlock(const CMemBlock* block) = 0;
    virtual bool bWrite(CXSerialBuffer& buffer) const = 0;
    // 42: false, with the border and the cursor as they were, for a record that is cut short,
    // shorter than its version's fields or reaching past the data; the cursor then ends after
    // the whole block.
    virtual bool bRead(CXSerialBuffer& buffer) = 0;
    // 43: some side visible, some thickness above 0, and some side with a colour that paints
    // and an opacity above 0 (tested over all sides together, not side by side).
    virtual bool bHasVisibleSide() const = 0;
    virtual void SetAllOpacities(uint8_t opacity) = 0;
    virtual void ClearSetFlags() = 0;
    virtual bool bSaveToBlockWithFlags(CMemBlock* block) const = 0;
    virtual bool bWriteWithFlags(CXSerialBuffer& buffer) const = 0;  // 47

protected:
    ~IRoundBorder() = default;
};

class CRoundBorder final : public IRoundBorder, public IDestructible {
public:
    static constexpr int32_t kKind = 9;
    static constexpr uint32_t kVersion = 4;
    static constexpr uint32_t kRecordSize = 186;
    static constexpr uint32_t kRecordSizeWithFlags = 195;

    CRoundBorder() = default;
    CRoundBorder(const CRoundBorder&) = delete;
    CRoundBorder& operator=(const CRoundBorder&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t nGetKind() const override;
    const STBorderSide* pGetTopSide() const override;
    STBorderSide* pGetTopSide() override;
    const STBorderSide* pGetLeftSide() const override;
    STBorderSide* pGetLeftSide() override;
    const STBorderSide* pGetBottomSide() const override;
    STBorderSide* pGetBottomSide() override;
    const STBorderSide* pGetRightSide() const override;
    STBorderSide* pGetRightSide() override;
    const STBorderCorner* pGetTopLeftCorner() const override;
    STBorderCorner* pGetTopLeftCorner() override;
    const STBorderCorner* pGetTopRightCorner() const override;
    STBorderCorner* pGetTopRightCorner() override;
    const STBorderCorner* pGetBottomLeftCorner() const override;
    STBorderCorner* pGetBottomLeftCorner() override;
    const STBorderCorner* pGetBottomRightCorner() const override;
    STBorderCorner* pGetBottomRightCorner() override;
    void SetAllWidths(double thickness) override;
    void SetAllColours(ColourValue colour) override;
    void SetAllVisible(int32_t visible) override;
    void SetAllCorners(int32_t kind, double horizontalRadius, double verticalRadius) override;
    bool bIsVisible() const override;
    bool bSameSideColours() const override;
    bool bSameCorners() const override;
    bool bNeedsGeneralDrawing() const override;
    IRoundBorder* pClone() const override;
    bool bSameWidths() const override;
    bool bAllSidesVisible() const override;
    bool bSameStyles() const override;
    bool bIsUniform() const override;
    const STBorderBackground* pGetBackground() const override;
    STBorderBackground* pGetBackground() override;
    const STBorderCorner* pGetCorner(int32_t code) const override;
    STBorderCorner* pGetCorner(int32_t code) override;
    const STBorderSide* pGetSide(int32_t code) const override;
    STBorderSide* pGetSide(int32_t code) override;
    void CopyFrom(const IRoundBorder* other) override;
    bool bSaveToBlock(CMemBlock* block) const override;
    bool bLoadFromBlock(const CMemBlock* block) override;
    bool bWrite(CXSerialBuffer& buffer) const override;
    bool bRead(CXSerialBuffer& buffer) override;
    bool bHasVisibleSide() const override;
    void SetAllOpacities(uint8_t opacity) override;
    void ClearSetFlags() override;
    bool bSaveToBlockWithFlags(CMemBlock* block) const override;
    bool bWriteWithFlags(CXSerialBuffer& buffer) const override;

private:
    ~CRoundBorder() override = default;

    bool bWriteRecord(CXSerialBuffer& buffer, bool withFlags) const;
    bool bSaveRecord(CMemBlock* block, bool withFlags) const;

    std::atomic<int32_t> m_nRefCount{1};
    STBorderSide m_sides[4];      // top, left, bottom, right
    STBorderCorner m_corners[4];  // top-left, top-right, bottom-left, bottom-right
    STBorderBackground m_background;
};

// Multiplies the four thicknesses and the eight radii by the factor.
void ScaleBorder(IRoundBorder* border, double factor);

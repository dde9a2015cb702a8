/*
 * Copies, compares and range-checks draw parameters, and counts references for their shared form.
 * The current frame is stored 0-based and split into a strip column and row on request. The owner
 * marker governs the end of the record: negative means the provider pointer is a counted
 * reference, below -1 that the stored opacity applies. The copy constructor, Assign,
 * bSetRenderProvider and the destructor together keep that reference balanced.
 */
#include "draw/model/draw_params.h"

// m_point and m_nOwnerMarker are left out of the list, so they take their in-class defaults, (0,
// 0) and -2. The copy thus owns its provider whatever the source's marker says.
CDrawParams::CDrawParams(const CDrawParams& other)
    : m_nDisplayFlags(other.m_nDisplayFlags),
      m_nTransparencyMode(other.m_nTransparencyMode),
      m_nFrameColumns(other.m_nFrameColumns),
      m_nFrameRows(other.m_nFrameRows),
      m_nSourceInset(other.m_nSourceInset),
      m_nValue24(other.m_nValue24),
      m_nMirrorX(other.m_nMirrorX),
      m_nMirrorY(other.m_nMirrorY),
      m_transparentColour(other.m_transparentColour),
      m_dScaleX(other.m_dScaleX),
      m_dScaleY(other.m_dScaleY),
      m_nTileColumns(other.m_nTileColumns),
      m_nTileRows(other.m_nTileRows),
      m_nValue72(other.m_nValue72),
      m_nValue76(other.m_nValue76),
      m_nValue80(other.m_nValue80),
      m_nValue84(other.m_nValue84),
      m_nCurrentFrame(other.m_nCurrentFrame),
      m_nScaled(other.m_nScaled),
      m_nOptions2(other.m_nOptions2),
      m_nReserved(other.m_nReserved),
      m_nOpacity(other.m_nOpacity) {
    // A source with a non-negative marker does not own its pointer, so the copy keeps null. The
    // destructor pays back this AddRef.
    if (other.m_nOwnerMarker < 0 && other.m_pRenderProvider != nullptr) {
        m_pRenderProvider = other.m_pRenderProvider;
        m_pRenderProvider->AddRef();
    }
}

CDrawParams::~CDrawParams() {
    if (m_nOwnerMarker < 0 && m_pRenderProvider != nullptr) m_pRenderProvider->Release();
}

void CDrawParams::SetTransparencyMode(int32_t mode) {
    // The unsigned cast rejects negatives with the same comparison: -1 becomes 4294967295.
    if (static_cast<uint32_t>(mode) <= static_cast<uint32_t>(kLastTransparencyMode))
        m_nTransparencyMode = mode;
}

void CDrawParams::SetFrameGrid(int32_t columns, int32_t rows) {
    m_nFrameColumns = CDrawParams::nClampFrameGrid(columns);
    m_nFrameRows = CDrawParams::nClampFrameGrid(rows);
    // An index into the old grid could lie past the end of the new one.
    m_nCurrentFrame = 0;
}

int32_t CDrawParams::nSetCurrentFrame(int32_t index) {
    // Stored 0-based, passed 1-based: with 4 stored, an index of 3 returns 5 and stores 2. Nothing
    // bounds it above here; GetFrameColumn and GetFrameRow do that.
    const int32_t previous = m_nCurrentFrame + 1;
    m_nCurrentFrame = index > 1 ? index - 1 : 0;
    return previous;
}

void CDrawParams::SetPoint(const POINT* point) {
    if (point != nullptr) m_point = *point;
}

void CDrawParams::GetPoint(POINT* point) const {
    if (point != nullptr) *point = m_point;
}

bool CDrawParams::bPlacementDependsOnSize() const {
    // Natural mode depends on the size only through option bits: 1 gives false, 0x10001 gives
    // true. Unknown modes count as dependent.
    switch (m_nDisplayFlags & kModeMask) {
        case kModeNatural:
            return (m_nDisplayFlags & ~kModeMask) != 0;
        case kModeTiled:
            return false;
        default:
            return true;
    }
}

void CDrawParams::SetTransparentColour(ColourValue colour) {
    if (colour.nValue == kColourNotGiven || colour.nValue == kColourNone ||
        colour.nValue == kColourNoneAllBits)
        return;
    m_transparentColour = colour;
}

void CDrawParams::GetTransparentColour(ColourValue* colour) const {
    if (colour != nullptr) *colour = m_transparentColour;
}

bool CDrawParams::bSetScale(double x, double y) {
    m_dScaleX = x;
    m_dScaleY = y;
    m_nScaled = (x != 1.0 || y != 1.0) ? 1 : 0;
    return m_nScaled != 0;
}

void CDrawParams::SetTileLimits(int32_t columns, int32_t rows) {
    m_nTileColumns = columns;
    m_nTileRows = rows;
}

void CDrawParams::GetScale(double* x, double* y) const {
    if (x != nullptr) *x = m_dScaleX;
    if (y != nullptr) *y = m_dScaleY;
}

void CDrawParams::Assign(const CDrawParams& other) {
    m_nDisplayFlags = other.m_nDisplayFlags;
    m_nTransparencyMode = other.m_nTransparencyMode;
    m_nFrameColumns = other.m_nFrameColumns;
    m_nFrameRows = other.m_nFrameRows;
    m_nSourceInset = other.m_nSourceInset;
    m_nCurrentFrame = other.m_nCurrentFrame;
    m_nValue24 = other.m_nValue24;
    m_point = other.m_point;
    m_nMirrorX = other.m_nMirrorX;
    m_nMirrorY = other.m_nMirrorY;
    m_transparentColour = other.m_transparentColour;
    m_dScaleX = other.m_dScaleX;
    m_dScaleY = other.m_dScaleY;
    m_nTileColumns = other.m_nTileColumns;
    m_nTileRows = other.m_nTileRows;
    m_nValue72 = other.m_nValue72;
    m_nValue76 = other.m_nValue76;
    m_nValue80 = other.m_nValue80;
    m_nValue84 = other.m_nValue84;
    // Both sides must own their provider; otherwise this one keeps what it has.
    if (other.m_nOwnerMarker < 0 && m_nOwnerMarker < 0) {
        IRenderProvider* old = m_pRenderProvider;
        m_pRenderProvider = other.m_pRenderProvider;
        // Referenced before the old one is released, so that assigning the same provider cannot
        // drop its last reference in between.
        if (m_pRenderProvider != nullptr) m_pRenderProvider->AddRef();
        if (old != nullptr) old->Release();
    }
}

uint8_t CDrawParams::nGetEffectiveOpacity() const {
    return m_nOwnerMarker < -1 ? m_nOpacity : 255;
}

// Compares the effective opacity, so records with marker 0 and stored opacities 10 and 200 can be
// equal. The provider, scaled flag, options 2 and reserved word take no part.
bool CDrawParams::bEquals(const CDrawParams& other) const {
    return m_nOwnerMarker == other.m_nOwnerMarker && m_nDisplayFlags == other.m_nDisplayFlags &&
           m_nTransparencyMode == other.m_nTransparencyMode &&
           m_nFrameColumns == other.m_nFrameColumns && m_nFrameRows == other.m_nFrameRows &&
           m_nSourceInset == other.m_nSourceInset && m_nCurrentFrame == other.m_nCurrentFrame &&
           m_nValue24 == other.m_nValue24 && m_point.x == other.m_point.x &&
           m_point.y == other.m_point.y && m_nMirrorX == other.m_nMirrorX &&
           m_nMirrorY == other.m_nMirrorY && m_transparentColour == other.m_transparentColour &&
           m_dScaleX == other.m_dScaleX && m_dScaleY == other.m_dScaleY &&
           m_nTileColumns == other.m_nTileColumns && m_nTileRows == other.m_nTileRows &&
           m_nValue72 == other.m_nValue72 && m_nValue76 == other.m_nValue76 &&
           m_nValue80 == other.m_nValue80 && m_nValue84 == other.m_nValue84 &&
           nGetEffectiveOpacity() == other.nGetEffectiveOpacity();
}

int32_t CDrawParams::GetFrameColumn() const {
    if (m_nFrameColumns < 1) return 0;
    const int32_t frame = m_nCurrentFrame > 0 ? m_nCurrentFrame : 0;
    const int32_t column = frame % m_nFrameColumns;
    return column < m_nFrameColumns - 1 ? column : m_nFrameColumns - 1;
}

int32_t CDrawParams::GetFrameRow() const {
    const int32_t frame = m_nCurrentFrame > 0 ? m_nCurrentFrame : 0;
    const int32_t columns = m_nFrameColumns > 1 ? m_nFrameColumns : 1;
    const int32_t rows = m_nFrameRows > 1 ? m_nFrameRows : 1;
    // With 4 columns and 2 rows, frame 6 is row 1, column 2; frame 11 gives row 2, held to 1.
    const int32_t row = frame / columns;
    return row < rows - 1 ? row : rows - 1;
}

bool CDrawParams::bSetRenderProvider(IRenderProvider* provider) {
    if (m_nOwnerMarker >= 0) return false;
    // As in Assign, the new reference comes first, since the provider already held may be passed
    // again. Null just drops the current one.
    if (provider != nullptr) provider->AddRef();
    if (m_pRenderProvider != nullptr) m_pRenderProvider->Release();
    m_pRenderProvider = provider;
    return true;
}

int32_t CDrawParamsRef::AddRef() {
    return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CDrawParamsRef::ReleaseImpl() {
    // Release ordering publishes this thread's writes; acquire lets the last holder see them
    // before deleting. The local count is returned because no member may be touched after the
    // delete.
    const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
}

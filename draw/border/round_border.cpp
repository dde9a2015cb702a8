/*
 * Holds a border's sides, corners and background, answers questions about how alike and how
 * visible they are, and converts them to and from a versioned binary record. The four save and
 * write entry points end in bWriteRecord, with or without the set flags, and both ways of loading
 * end in bRead. The block forms wrap the same record in a temporary compressed buffer. Reading
 * works on copies and stores them only once the whole record has been accepted, so a refused
 * record changes no field of the border.
 */
#include "draw/border/round_border.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/mem_block.h"
#include "foundation/serial_buffer.h"

namespace {

// Indexes into m_sides and m_corners, not the position codes of the getters: top is index 0 but
// code 4. The record is written and read in this array order, so changing it would break stored
// borders.
enum { kTop, kLeft, kBottom, kRight };
enum { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

// Where each version's fields end; version 4 adds the flags-present byte, and the set flags
// when that byte is not 0.
constexpr uint32_t kVersion1End = 168;
// Version 1 ends at 168: 8 bytes of size and version, 80 for the sides (styles 16, thicknesses 32,
// colours 16, visibility 16) and 80 for the corners (kinds 16, two sets of radii 32 each). Version
// 2 adds 12 bytes of background colour, kind and hatch.
constexpr uint32_t kVersion2End = 180;
// Five opacity bytes more: the background's, then one for each side.
constexpr uint32_t kVersion3End = 185;
constexpr uint32_t kVersion4End = 186;
// One byte for each of the four sides, the four corners and the background, so a record with flags
// takes 186 + 9 = 195 bytes.
constexpr uint32_t kSetFlagsBytes = 9;

// Buffers of the memory-block forms: compressed, grown by 64 bytes.
constexpr uint32_t kBlockCompression = 1;
constexpr uint32_t kBlockGrowth = 64;

// Little-endian fields of a record already known to hold them.
class CRecordCursor {
public:
    explicit CRecordCursor(const BYTE* at) : m_pAt(at) {}
    template <typename T>
    T Take() {
        T value;
        // Copied rather than read through a cast pointer, since the record can start at any offset
        // and a field need not be aligned. Nothing here checks bounds; bRead compares the record's
        // size with its version's fields first.
        std::memcpy(&value, m_pAt, sizeof(T));
        m_pAt += sizeof(T);
        return value;
    }

private:
    const BYTE* m_pAt;
};

void WriteDouble(CXSerialBuffer& buffer, double value) {
    buffer.Write(&value, sizeof(value));
}
void WriteByte(CXSerialBuffer& buffer, uint8_t value) {
    buffer.Write(&value, 1);
}

// The least size a record of the version may state, counting the size and version fields
// themselves. Versions above 4 are held to the version 4 fields, which lets a longer, newer record
// be read for the part known here. Version 0 has nothing beyond its 8-byte head.
uint32_t nFieldsEnd(uint32_t version) {
    if (version >= 4) return kVersion4End;
    if (version == 3) return kVersion3End;
    if (version == 2) return kVersion2End;
    if (version == 1) return kVersion1End;
    return 8;
}

}  // namespace

int32_t CRoundBorder::AddRef() {
    return ++m_nRefCount;
}

int32_t CRoundBorder::Release() {
    const int32_t count = --m_nRefCount;
    // The destructor is private and IRoundBorder's is neither public nor virtual, so the delete
    // goes through IDestructible, whose virtual destructor reaches the whole object.
    if (count == 0) delete static_cast<IDestructible*>(this);
    return count;
}

int32_t CRoundBorder::nGetKind() const {
    return kKind;
}

// This getter and those after it return pointers into the border itself. Writing through the
// non-const ones changes the border at once, and the pointers last only as long as the border
// does.
const STBorderSide* CRoundBorder::pGetTopSide() const {
    return &m_sides[kTop];
}
STBorderSide* CRoundBorder::pGetTopSide() {
    return &m_sides[kTop];
}
const STBorderSide* CRoundBorder::pGetLeftSide() const {
    return &m_sides[kLeft];
}
STBorderSide* CRoundBorder::pGetLeftSide() {
    return &m_sides[kLeft];
}
const STBorderSide* CRoundBorder::pGetBottomSide() const {
    return &m_sides[kBottom];
}
STBorderSide* CRoundBorder::pGetBottomSide() {
    return &m_sides[kBottom];
}
const STBorderSide* CRoundBorder::pGetRightSide() const {
    return &m_sides[kRight];
}
STBorderSide* CRoundBorder::pGetRightSide() {
    return &m_sides[kRight];
}
const STBorderCorner* CRoundBorder::pGetTopLeftCorner() const {
    return &m_corners[kTopLeft];
}
STBorderCorner* CRoundBorder::pGetTopLeftCorner() {
    return &m_corners[kTopLeft];
}
const STBorderCorner* CRoundBorder::pGetTopRightCorner() const {
    return &m_corners[kTopRight];
}
STBorderCorner* CRoundBorder::pGetTopRightCorner() {
    return &m_corners[kTopRight];
}
const STBorderCorner* CRoundBorder::pGetBottomLeftCorner() const {
    return &m_corners[kBottomLeft];
}
STBorderCorner* CRoundBorder::pGetBottomLeftCorner() {
    return &m_corners[kBottomLeft];
}
const STBorderCorner* CRoundBorder::pGetBottomRightCorner() const {
    return &m_corners[kBottomRight];
}
STBorderCorner* CRoundBorder::pGetBottomRightCorner() {
    return &m_corners[kBottomRight];
}

void CRoundBorder::SetAllWidths(double thickness) {
    for (STBorderSide& side : m_sides)
        side.dThickness = thickness;
}

void CRoundBorder::SetAllColours(ColourValue colour) {
    for (STBorderSide& side : m_sides)
        side.colour = colour;
}

// The value is stored unchanged and any non-zero one counts as visible in the tests below; bRead,
// by contrast, reduces it to 0 or 1.
void CRoundBorder::SetAllVisible(int32_t visible) {
    for (STBorderSide& side : m_sides)
        side.bVisible = visible;
}

// The horizontal radius comes first here, while the record stores the vertical radii first.
void CRoundBorder::SetAllCorners(int32_t kind, double horizontalRadius, double verticalRadius) {
    for (STBorderCorner& corner : m_corners) {
        corner.nKind = kind;
        corner.dHorizontalRadius = horizontalRadius;
        corner.dVerticalRadius = verticalRadius;
    }
}

bool CRoundBorder::bIsVisible() const {
    if (!bIsTransparentColour(&m_background.colour) && m_background.nOpacity != 0) return true;
    return bHasVisibleSide();
}

bool CRoundBorder::bSameSideColours() const {
    for (const STBorderSide& side : m_sides) {
        if (side.colour != m_sides[0].colour || side.nOpacity != m_sides[0].nOpacity) {
            return false;
        }
    }
    return true;
}

// Radii are ignored when all corners are square, so leftover values there do not matter. For
// rounded corners, 5 by 5 on all four passes, but 5 by 3 on all four fails the last test because
// the arcs are not circular.
bool CRoundBorder::bSameCorners() const {
    const STBorderCorner& first = m_corners[0];
    bool allSquare = true;
    for (const STBorderCorner& corner : m_corners) {
        if (corner.nKind != first.nKind) return false;
        allSquare = allSquare && corner.nKind == 0;
    }
    if (allSquare) return true;
    for (const STBorderCorner& corner : m_corners) {
        if (corner.dVerticalRadius != first.dVerticalRadius ||
            corner.dHorizontalRadius != first.dHorizontalRadius) {
            return false;
        }
    }
    return first.dVerticalRadius == first.dHorizontalRadius;
}

// A border that shows no side never needs it. Otherwise one difference in side colour, opacity,
// thickness or corner shape is enough; styles and the visibility of single sides play no part
// here, unlike in bIsUniform.
bool CRoundBorder::bNeedsGeneralDrawing() const {
    if (!bHasVisibleSide()) return false;
    return !(bSameSideColours() && bSameCorners() && bSameWidths());
}

IRoundBorder* CRoundBorder::pClone() const {
    auto* clone = new CRoundBorder();  // count 1: the caller's reference
    // Copying is deleted for the class, so the state is taken over through CopyFrom, which leaves
    // the clone's own reference count alone.
    clone->CopyFrom(this);
    return clone;
}

// Compares the doubles exactly, so thicknesses that differ only by rounding count as different.
bool CRoundBorder::bSameWidths() const {
    for (const STBorderSide& side : m_sides) {
        if (side.dThickness != m_sides[0].dThickness) return false;
    }
    return true;
}

bool CRoundBorder::bAllSidesVisible() const {
    for (const STBorderSide& side : m_sides) {
        if (side.bVisible == 0) return false;
    }
    return true;
}

bool CRoundBorder::bSameStyles() const {
    for (const STBorderSide& side : m_sides) {
        if (side.nStyle != m_sides[0].nStyle) return false;
    }
    return true;
}

bool CRoundBorder::bIsUniform() const {
    bool anyVisible = false;
    for (const STBorderSide& side : m_sides)
        anyVisible = anyVisible || side.bVisible != 0;
    // Sides must be all visible or all hidden; three visible and one hidden is not uniform. Only
    // zero or non-zero matters, so flags of 1 and 2 agree. Corners and background are not
    // considered.
    const bool allOrNone = bAllSidesVisible() || !anyVisible;
    return bSameSideColours() && bSameWidths() && allOrNone && bSameStyles();
}

const STBorderBackground* CRoundBorder::pGetBackground() const {
    return &m_background;
}
STBorderBackground* CRoundBorder::pGetBackground() {
    return &m_background;
}

const STBorderCorner* CRoundBorder::pGetCorner(int32_t code) const {
    // The const_cast adds no risk of change: the other overload only picks an address, and the
    // result becomes a pointer to const again.
    return const_cast<CRoundBorder*>(this)->pGetCorner(code);
}

STBorderCorner* CRoundBorder::pGetCorner(int32_t code) {
    switch (code) {
        case border_positions::kTopLeft:
            return &m_corners[kTopLeft];
        case border_positions::kTopRight:
            return &m_corners[kTopRight];
        case border_positions::kBottomLeft:
            return &m_corners[kBottomLeft];
        default:
            return &m_corners[kBottomRight];
    }
}

const STBorderSide* CRoundBorder::pGetSide(int32_t code) const {
    return const_cast<CRoundBorder*>(this)->pGetSide(code);
}

STBorderSide* CRoundBorder::pGetSide(int32_t code) {
    switch (code) {
        case border_positions::kTop:
            return &m_sides[kTop];
        case border_positions::kLeft:
            return &m_sides[kLeft];
        case border_positions::kBottom:
            return &m_sides[kBottom];
        default:
            return &m_sides[kRight];
    }
}

// Reads the other border only through its interface, so it need not be a CRoundBorder. The set
// flags are copied with the rest; null or the border itself leaves everything as it is.
void CRoundBorder::CopyFrom(const IRoundBorder* other) {
    if (other == nullptr || other == this) return;
    m_sides[kTop] = *other->pGetTopSide();
    m_sides[kLeft] = *other->pGetLeftSide();
    m_sides[kBottom] = *other->pGetBottomSide();
    m_sides[kRight] = *other->pGetRightSide();
    m_corners[kTopLeft] = *other->pGetTopLeftCorner();
    m_corners[kTopRight] = *other->pGetTopRightCorner();
    m_corners[kBottomLeft] = *other->pGetBottomLeftCorner();
    m_corners[kBottomRight] = *other->pGetBottomRightCorner();
    m_background = *other->pGetBackground();
}

bool CRoundBorder::bSaveToBlock(CMemBlock* block) const {
    return bSaveRecord(block, false);
}

bool CRoundBorder::bSaveToBlockWithFlags(CMemBlock* block) const {
    return bSaveRecord(block, true);
}

bool CRoundBorder::bSaveRecord(CMemBlock* block, bool withFlags) const {
    if (block == nullptr) return false;
    CXSerialBuffer buffer(kBlockCompression, kBlockGrowth);
    // The record is completed in the temporary buffer first, so a failed write returns before the
    // caller's block is touched.
    if (!bWriteRecord(buffer, withFlags)) return false;
    return buffer.bStoreTo(*block);
}

bool CRoundBorder::bLoadFromBlock(const CMemBlock* block) {
    // The size is signed, so zero and negative values are turned away before the cast below, which
    // would make a negative one huge.
    if (block == nullptr || block->nGetSize() <= 0) return false;
    CXSerialBuffer buffer(kBlockCompression, kBlockGrowth);
    if (!buffer.bLoadFrom(block->pGetData(), static_cast<uint32_t>(block->nGetSize()))) {
        return false;
    }
    return bRead(buffer);
}

bool CRoundBorder::bWrite(CXSerialBuffer& buffer) const {
    return bWriteRecord(buffer, false);
}

bool CRoundBorder::bWriteWithFlags(CXSerialBuffer& buffer) const {
    return bWriteRecord(buffer, true);
}

// Fields are grouped by kind, not by side: four styles, then four thicknesses, and so on. bRead
// takes them in the same order, so a change here needs its match there, and new fields belong at
// the end under a new version.
bool CRoundBorder::bWriteRecord(CXSerialBuffer& buffer, bool withFlags) const {
    // Opens the block whose size field comes first in the record; EndSizedBlock needs this value
    // to close it after the last field.
    const uint32_t placeholder = buffer.nBeginSizedBlock();
    buffer.WriteDword(kVersion);
    for (const STBorderSide& side : m_sides)
        buffer.WriteDword(static_cast<uint32_t>(side.nStyle));
    for (const STBorderSide& side : m_sides)
        WriteDouble(buffer, side.dThickness);
    for (const STBorderSide& side : m_sides)
        buffer.WriteDword(side.colour.nValue);
    for (const STBorderSide& side : m_sides)
        buffer.WriteDword(static_cast<uint32_t>(side.bVisible));
    for (const STBorderCorner& corner : m_corners) {
        buffer.WriteDword(static_cast<uint32_t>(corner.nKind));
    }
    for (const STBorderCorner& corner : m_corners)
        WriteDouble(buffer, corner.dVerticalRadius);
    for (const STBorderCorner& corner : m_corners)
        WriteDouble(buffer, corner.dHorizontalRadius);
    buffer.WriteDword(m_background.colour.nValue);
    buffer.WriteDword(static_cast<uint32_t>(m_background.nKind));
    buffer.WriteDword(static_cast<uint32_t>(m_background.nHatch));
    WriteByte(buffer, m_background.nOpacity);
    for (const STBorderSide& side : m_sides)
        WriteByte(buffer, side.nOpacity);
    // Always written, as version 4 requires; it tells the reader whether the nine flag bytes
    // follow.
    WriteByte(buffer, withFlags ? 1 : 0);
    if (withFlags) {
        for (const STBorderSide& side : m_sides)
            WriteByte(buffer, side.bSet);
        for (const STBorderCorner& corner : m_corners)
            WriteByte(buffer, corner.bSet);
        WriteByte(buffer, m_background.bSet);
    }
    buffer.EndSizedBlock(placeholder);
    // Single writes are not checked; a failure in one of them is picked up here.
    return !buffer.bHasWriteFailed();
}

bool CRoundBorder::bRead(CXSerialBuffer& buffer) {
    // Every bound is checked before a field is taken, so that a cut or shrunken record leaves
    // the border and the cursor as they were and a caller reading records one after another
    // never reads the same bytes twice.
    if (!buffer.EnsureDecoded(8)) return false;
    const uint32_t start = buffer.nGetCursorOffset();
    if (buffer.pGetData() == nullptr || buffer.nGetLength() < start) return false;
    const uint32_t available = buffer.nGetLength() - start;
    if (available < 8) return false;
    const BYTE* record = buffer.pGetData() + start;
    CRecordCursor cursor(record);
    const auto size = cursor.Take<uint32_t>();
    const auto version = cursor.Take<uint32_t>();
    // The size must fit both ways: not past the data, and not below the version's fields. A
    // version 2 record stating 170 is refused because its fields end at 180.
    if (size > available || size < nFieldsEnd(version)) return false;

    // The copies start from the present values, so whatever an older version lacks stays as it
    // was: loading a version 1 record keeps the border's background and opacities.
    STBorderSide sides[4];
    STBorderCorner corners[4];
    std::copy(std::begin(m_sides), std::end(m_sides), sides);
    std::copy(std::begin(m_corners), std::end(m_corners), corners);
    STBorderBackground background = m_background;
    if (version >= 1) {
        for (STBorderSide& side : sides)
            side.nStyle = cursor.Take<int32_t>();
        for (STBorderSide& side : sides)
            side.dThickness = cursor.Take<double>();
        for (STBorderSide& side : sides)
            side.colour = cursor.Take<uint32_t>();
        for (STBorderSide& side : sides)
            side.bVisible = cursor.Take<uint32_t>() != 0 ? 1 : 0;
        for (STBorderCorner& corner : corners)
            corner.nKind = cursor.Take<int32_t>();
        for (STBorderCorner& corner : corners)
            corner.dVerticalRadius = cursor.Take<double>();
        for (STBorderCorner& corner : corners)
            corner.dHorizontalRadius = cursor.Take<double>();
    }
    for (STBorderSide& side : sides) {
        // A stored style of 0 means no line; it becomes a solid but hidden side, so that 0 is not
        // kept as a style.
        if (side.nStyle == 0) {
            side.nStyle = border_styles::kSolid;
            side.bVisible = 0;
        }
    }
    if (version >= 2) {
        background.colour = cursor.Take<uint32_t>();
        background.nKind = cursor.Take<int32_t>();
        background.nHatch = cursor.Take<int32_t>();
    }
    if (version >= 3) {
        background.nOpacity = cursor.Take<uint8_t>();
        for (STBorderSide& side : sides)
            side.nOpacity = cursor.Take<uint8_t>();
    }
    // Flags belong to the record being loaded, so the old ones are dropped even when the record
    // carries none.
    for (STBorderSide& side : sides)
        side.bSet = 0;
    for (STBorderCorner& corner : corners)
        corner.bSet = 0;
    background.bSet = 0;
    // The version is tested first, so that the byte is taken only from records that have it.
    if (version >= 4 && cursor.Take<uint8_t>() != 0) {
        // The earlier check guaranteed only 186 bytes. A record of 190 whose byte announces flags
        // is refused here, still before anything has been stored.
        if (size < kVersion4End + kSetFlagsBytes) return false;
        for (STBorderSide& side : sides)
            side.bSet = cursor.Take<uint8_t>();
        for (STBorderCorner& corner : corners)
            corner.bSet = cursor.Take<uint8_t>();
        background.bSet = cursor.Take<uint8_t>();
    }

    // From here on nothing can fail, so the border takes all the new values together.
    std::copy(std::begin(sides), std::end(sides), m_sides);
    std::copy(std::begin(corners), std::end(corners), m_corners);
    m_background = background;
    // Past whatever later versions added.
    buffer.SeekClamped(static_cast<int64_t>(start) + size, CXSerialBuffer::kSeekFromStart);
    return true;
}

// The three conditions may be met by different sides: a visible top of thickness 0 and a hidden
// left of thickness 2 still give true if some side's colour paints. A default border gives false,
// having no visible flag and no thickness.
bool CRoundBorder::bHasVisibleSide() const {
    bool anyFlag = false;
    bool anyThickness = false;
    for (const STBorderSide& side : m_sides) {
        anyFlag = anyFlag || side.bVisible != 0;
        anyThickness = anyThickness || side.dThickness > 0.0;
    }
    if (!anyFlag || !anyThickness) return false;
    for (const STBorderSide& side : m_sides) {
        if (!bIsTransparentColour(&side.colour) && side.nOpacity != 0) return true;
    }
    return false;
}

void CRoundBorder::SetAllOpacities(uint8_t opacity) {
    for (STBorderSide& side : m_sides)
        side.nOpacity = opacity;
}

void CRoundBorder::ClearSetFlags() {
    for (STBorderSide& side : m_sides)
        side.bSet = 0;
    for (STBorderCorner& corner : m_corners)
        corner.bSet = 0;
    m_background.bSet = 0;
}

// The factor is applied as given and repeated calls multiply: 1.5 twice turns a thickness of 2
// into 3 and then 4.5. A factor of 0 leaves no thickness, after which bHasVisibleSide answers
// false.
void ScaleBorder(IRoundBorder* border, double factor) {
    if (border == nullptr) return;
    for (const int32_t code : {border_positions::kTop, border_positions::kLeft,
                               border_positions::kBottom, border_positions::kRight}) {
        border->pGetSide(code)->dThickness *= factor;
    }
    for (const int32_t code : {border_positions::kTopLeft, border_positions::kTopRight,
                               border_positions::kBottomLeft, border_positions::kBottomRight}) {
        STBorderCorner* corner = border->pGetCorner(code);
        corner->dVerticalRadius *= factor;
        corner->dHorizontalRadius *= factor;
    }
}

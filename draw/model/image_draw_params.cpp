#include "draw/model/image_draw_params.h"

#include <cstring>

#include "draw/model/sized_record.h"
#include "foundation/module_heap.h"

CImageDrawParams::CImageDrawParams() : nSize(sizeof(CImageDrawParams)) {}

CImageDrawParams::CImageDrawParams(const CImageDrawParams& other)
    : nSize(sizeof(CImageDrawParams)) {
    CopyFrom(other, false);
}

CImageDrawParams::~CImageDrawParams() {
    qx::heap::Free(pColourTable);
}

void CImageDrawParams::Assign(const CImageDrawParams& other) {
    if (&other == this) return;
    CopyFrom(other, true);
}

// The fields from the icon frame to the kind are in every record; the later ones only in
// records long enough to hold them.
void CImageDrawParams::CopyFrom(const CImageDrawParams& other, bool keyColourByOwnSize) {
    nIconFrame = other.nIconFrame;
    transparentColour = other.transparentColour;
    nTransparentColourSet = other.nTransparentColourSet;
    std::memcpy(nReserved, other.nReserved, sizeof(nReserved));
    nKind = other.nKind;
    const ColourValue key = QX_RECORD_HOLDS(CImageDrawParams, other.nSize, keyColour)
                                ? other.keyColour
                                : ColourValue(kColourNotGiven);
    if (!keyColourByOwnSize || QX_RECORD_HOLDS(CImageDrawParams, nSize, keyColour)) keyColour = key;
    // A record too short for them holds no opacity and flag bytes to read.
    if (QX_RECORD_HOLDS(CImageDrawParams, other.nSize, nOpacity)) nOpacity = other.nOpacity;
    if (QX_RECORD_HOLDS(CImageDrawParams, other.nSize, nFlag)) nFlag = other.nFlag;
    pFrameList =
        QX_RECORD_HOLDS(CImageDrawParams, other.nSize, pFrameList) ? other.pFrameList : nullptr;
    if (QX_RECORD_HOLDS(CImageDrawParams, other.nSize, nColourCount))
        SetColourTable(other.pColourTable, other.nColourCount);
    else
        SetColourTable(nullptr, 0);
}

bool CImageDrawParams::SetColourTable(const uint32_t* entries, int32_t count) {
    qx::heap::Free(pColourTable);
    pColourTable = nullptr;
    // A count without entries would describe a table that is not there.
    nColourCount = 0;
    if (entries == nullptr || count <= 0) return true;
    const size_t bytes = static_cast<size_t>(count) * sizeof(uint32_t);
    pColourTable = static_cast<uint32_t*>(qx::heap::Alloc(bytes));
    if (pColourTable == nullptr) return false;
    std::memcpy(pColourTable, entries, bytes);
    nColourCount = count;
    return true;
}

// STCadre: the fields of the VM's "Cadre" border description as the drawing functions read
// them. A Cadre is a language object (vm_object.h): the record lies right after its three
// interface pointers.
#pragma once

#include <cstddef>
#include <cstdint>

class IZEPCoin;
class IZEPTrait;

struct STCadre {
    // Bits of nVisibleSides for the first to the fourth side.
    static constexpr int32_t kSideBits[4] = {1, 4, 2, 8};
    // nMode: one Trait per side and one Coin per corner.
    static constexpr int32_t kModeParts = 1;

    uint32_t nColour = 0;  // a ColourValue
    double dThickness = 0.0;
    int32_t nStyle = 0;
    int32_t nVisibleSides = 0;
    double dCornerWidth = 0.0;
    double dCornerHeight = 0.0;
    int32_t nMode = 0;
    int32_t nCount = 0;  // above 0 once sides and corners are filled
    IZEPTrait* apSides[4] = {};
    IZEPCoin* apCorners[4] = {};
};

// Bytes in front of the record: the primary interface, IVMObjectEx and IVMObject pointers.
inline constexpr size_t kCadreRecordOffset = 3 * sizeof(void*);

// The record of a Cadre given by its object (its primary interface address), or null.
inline const STCadre* pCadreRecordAt(const void* object) {
    if (object == nullptr) return nullptr;
    return reinterpret_cast<const STCadre*>(static_cast<const unsigned char*>(object) +
                                            kCadreRecordOffset);
}

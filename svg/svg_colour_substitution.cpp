#include "svg/svg_colour_substitution.h"

#include <memory>
#include <new>

#include "svg/global_colour_substitution.h"
#include "vm/couleur_type.h"
#include "vm/module_lock.h"

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

// This file is the only maker of the object behind the singleton pointer.
CSvgColourMap* pColourMap() {
    return static_cast<CSvgColourMap*>(gpSvgColorSubstitution);
}

}  // namespace

void SetGlobalSvgColorSubstitution(const CZEPCouleur* from, const CZEPCouleur* to) {
    if (from == nullptr) return;
    const uint32_t key = from->nColourWord() & kRgbMask;
    CModuleLock lock;
    if (to == nullptr) {
        if (CSvgColourMap* map = pColourMap()) map->substitutes.erase(key);
        return;
    }
    // Nothing fails towards the caller: without memory the substitution is not made.
    try {
        if (gpSvgColorSubstitution == nullptr)
            gpSvgColorSubstitution = std::make_unique<CSvgColourMap>().release();
        pColourMap()->substitutes[key] = to->nColourWord() & kRgbMask;
    } catch (const std::bad_alloc&) {
    }
}

bool bFindSvgColorSubstitution(uint32_t colour, uint32_t* substitute) {
    CModuleLock lock;
    const CSvgColourMap* map = pColourMap();
    if (map == nullptr) return false;
    const auto found = map->substitutes.find(colour & kRgbMask);
    if (found == map->substitutes.end()) return false;
    if (substitute != nullptr) *substitute = found->second;
    return true;
}

/*
 * Replaces colours by exact match, through one table shared by the whole process and an optional
 * one supplied by the caller. The shared table is created by the first substitution set and lasts
 * until DeleteGlobalSvgColorSubstitution.
 */
#include "svg/svg_colour_substitution.h"

#include <new>
#include <utility>

#include "svg/global_colour_substitution.h"
#include "vm/couleur_type.h"
#include "vm/module_lock.h"

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

// Plain pointer: no static destructor may run before the unload clean-up deletes it.
// Written by the language's thread while documents render on others: every access holds
// the module lock.
CColorSubstitution* gpGlobalSubstitution = nullptr;

}  // namespace

// Looks up once and doesn't follow chains: with A to B and B to C set, A gives B.
uint32_t CColorSubstitution::nTranslate(uint32_t colour) const {
    const uint32_t* replacement = m_map ? m_map->pFind(colour) : nullptr;
    return replacement != nullptr ? *replacement : colour;
}

void CColorSubstitution::Set(uint32_t colour, uint32_t replacement) {
    try {
        if (!m_map) m_map = std::make_unique<CColorHashMap>();
    } catch (const std::bad_alloc&) {
        return;
    }
    *m_map->pFindOrInsert(colour) = replacement;
}

void CColorSubstitution::Remove(uint32_t colour) {
    if (m_map) m_map->bRemove(colour);
}

bool bHasGlobalSvgColorSubstitution() {
    CModuleLock lock;
    return gpGlobalSubstitution != nullptr;
}

// The caller's own table sees the result of the global one: global red to blue and own blue to
// green turn red into green.
uint32_t nSubstituteSvgColour(uint32_t colour, bool useGlobalColours,
                              const CColorSubstitution* own) {
    if (useGlobalColours) {
        CModuleLock lock;
        if (gpGlobalSubstitution != nullptr) colour = gpGlobalSubstitution->nTranslate(colour);
    }
    return own != nullptr ? own->nTranslate(colour) : colour;
}

void DeleteGlobalSvgColorSubstitution() {
    // Declared before the lock and so destroyed after it: the table is deleted once the lock has
    // been released.
    std::unique_ptr<CColorSubstitution> owned;
    CModuleLock lock;
    owned.reset(std::exchange(gpGlobalSubstitution, nullptr));
}

void SetGlobalSvgColorSubstitution(const CZEPCouleur* from, const CZEPCouleur* to) {
    if (from == nullptr) return;
    // The top byte is dropped so that the key matches the 0x00BBGGRR colours being looked up.
    const uint32_t colour = from->nColourWord() & kRgbMask;
    CModuleLock lock;
    if (to == nullptr) {
        // The table stays even when its last entry goes, so bHasGlobalSvgColorSubstitution still
        // answers true.
        if (gpGlobalSubstitution != nullptr) gpGlobalSubstitution->Remove(colour);
        return;
    }
    if (gpGlobalSubstitution == nullptr) {
        try {
            gpGlobalSubstitution = std::make_unique<CColorSubstitution>().release();
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    gpGlobalSubstitution->Set(colour, to->nColourWord() & kRgbMask);
}

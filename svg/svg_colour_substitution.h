// The global SVG colour-substitution map: one module-wide object, held by the SVG singleton
// pointer and made on the first substitution.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "svg/svg_singletons.h"

class CSvgColourMap final : public CSvgColorSubstitution {
public:
    // 0x00BBGGRR colours: the colour a document names, and the one drawn in its place.
    std::unordered_map<uint32_t, uint32_t> substitutes;
};

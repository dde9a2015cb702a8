// The region combination of a clip mode: 0 and 2 intersect (RGN_AND), 1 excludes (RGN_DIFF),
// any other value replaces (RGN_COPY).
#pragma once

#include <cstdint>

int32_t nClipModeToRegionMode(int32_t mode);

// The module's version number and version marker, and the language code the marker gives.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

inline constexpr int32_t kModuleVersion = 27;
extern const WCHAR gszVersionMarker[];

// The language letter at index 13 of a version marker: "A" English (9), "C" Chinese (4),
// "E" Spanish (10), anything else French (12).
int32_t nLanguageFromMarker(const WCHAR* marker);

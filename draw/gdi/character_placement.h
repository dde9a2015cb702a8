// Character placement through GDI, with the advances of faces whose placement GDI reports
// wrongly recomputed from extents.
#pragma once

#include "platform/win32/gdi_types.h"

struct GCP_RESULTSW;

// GetCharacterPlacementW(dc, text, count, 0, results, flags); false only when that fails.
bool bGetCharacterPlacementFixed(HDC dc, const WCHAR* text, int count, GCP_RESULTSW* results,
                                 DWORD flags);

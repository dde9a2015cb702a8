// The GIF writer: a packed DIB in global memory as a single-image GIF. 8-bit DIBs are written
// as they are; 24-bit ones are first reduced to at most `colours` colours (8 to 256, others
// taken as 256). With `transparent`, the palette entry of `transparentColour` (a COLORREF)
// is marked transparent: in a file only an exact entry, on a stream the nearest one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/gdi_types.h"

class CStreamHolder;
class CXError;

// The whole file in memory. False for a DIB whose header, table or rows do not fit its block,
// a depth other than 8 after the reduction, more than 256 colours, or a pixel index past the
// colour table written.
bool bEncodeDibAsGif(HGLOBAL dib, int32_t colours, bool transparent, COLORREF transparentColour,
                     bool nearestColour, std::vector<uint8_t>* out);
// A failed save leaves no file behind (an existing one stays as it was); an open failure
// copies the stream's error into `error` at level 2.
bool bSaveDibAsGifFile(HGLOBAL dib, LPCWSTR fileName, int32_t colours, bool transparent,
                       COLORREF transparentColour, CXError* error);
bool bWriteDibAsGif(HGLOBAL dib, CStreamHolder* stream, int32_t colours, bool transparent,
                    COLORREF transparentColour);

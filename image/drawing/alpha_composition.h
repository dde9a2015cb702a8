// The three compositions of a 32-bit source section (B, G, R, A) over a 32-bit background
// section of w x h pixels, chosen by an image's blend mode and parameter. A negative width
// reads the source's rows from right to left, a negative height its rows in the opposite
// order (mirrored images). Each answers false when a section cannot be read or is smaller
// than w x h; the background is then left as it was.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

// Blend parameter bits.
inline constexpr int32_t kBlendOntoGrey = 0x1000;        // keyed: blend onto grey 153
inline constexpr int32_t kBlendStraightAlpha = 0x10000;  // alpha: the source is not premultiplied

// Keyed (blend mode not 0): with kBlendOntoGrey the source blended onto grey 153 wherever its
// alpha is not 0; otherwise the source colour wherever its alpha is above the threshold in the
// parameter's low byte.
bool BlendKeyed(HBITMAP background, int32_t width, int32_t height, HBITMAP source, int32_t ignored,
                int32_t parameter);
// Straight alpha: (S x a + D x (255 - a)) / 255, and the background takes the source alpha.
bool BlendStraightAlpha(HBITMAP background, int32_t width, int32_t height, HBITMAP source);
// Premultiplied source: D x (255 - a) / 255 + S, saturated at 255 so that a source that is not
// really premultiplied cannot wrap; the background's alpha stays.
bool BlendPremultiplied(HBITMAP background, int32_t width, int32_t height, HBITMAP source);

// The composition for a blend mode and parameter; `keyedAllowed` false composes keyed modes
// as alpha (the tiled body knows only the two alpha compositions).
bool bComposeByBlend(HBITMAP background, int32_t width, int32_t height, HBITMAP source,
                     int32_t blendMode, int32_t parameter, bool keyedAllowed);

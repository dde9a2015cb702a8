// Where the image controls' stand-in windows go on the stand-in screen: windows share the
// screen's pixels, so each live control gets an area no other live control overlaps.
#pragma once

#include <optional>

#include "platform/win32/gdi_types.h"

namespace qxhost {

// A free area of that size (screen coordinates), reserved until ReleasePlace; none when the
// size is not positive or the screen has no room left.
std::optional<RECT> ReservePlace(int width, int height);
void ReleasePlace(const RECT& place);

}  // namespace qxhost

// The information text of an image: the format's name (a message text), a tab, the width,
// a tab, the height, a tab, the bits per pixel.
#pragma once

#include <cstdint>

class CXString;

void FormatImageInfoText(CXString& out, int32_t formatNameId, int32_t width, int32_t height,
                         int32_t bitsPerPixel);

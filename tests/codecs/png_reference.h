// Reference renderings of the BMP corpus: PNG files read with libpng into 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>

#include "dib_render.h"

// False when the file is missing or not a PNG.
bool bReadPngReference(const std::string& path, STRendered& out);

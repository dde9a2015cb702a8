// The filter primitives on whole views: colour matrices, luminance and source alpha, blend and
// composite modes, component transfer and displacement. The views must pass bIsEffectsView.
#pragma once

#include <array>
#include <cstdint>

#include "draw/bitmap_effects.h"
#include "draw/pixel_buffer_view.h"

// sRGB values to linear light and back, each 0..255 rounded half up.
const std::array<uint8_t, 256>& SrgbToLinearTable();
const std::array<uint8_t, 256>& LinearToSrgbTable();
// NaN and values below 0 give 0, above 255 give 255, else floor(value + 0.5).
uint8_t nClampedRound(double value);

using ColourMatrix = std::array<double, 20>;
// The matrix neither reads alpha into the colours nor changes alpha.
bool bMatrixLeavesAlpha(const double matrix[20]);
// Colours through the matrix in linear light, alpha (with an alpha channel) without the tables.
void ColourMatrixPixels(CPixelBufferView& view, const double matrix[20]);
ColourMatrix SaturateMatrix(double amount);
ColourMatrix HueRotateMatrix(double angleDegrees);
// Alpha from the stored colours' luminance, colours 0.
void LuminanceToAlphaPixels(CPixelBufferView& view);
// Colours 0, alpha kept.
void AlphaOnlyPixels(CPixelBufferView& view);

// `other` and `view` (both with alpha) combined in `mode` into `view`, from their top-left
// corners; points outside `other` count as transparent black.
void BlendPixels(CPixelBufferView& view, const CPixelBufferView& other, int32_t mode,
                 const CArithmeticFactors& factors);

using TransferTable = std::array<uint8_t, 256>;
TransferTable BuildTransferTable(const CTransferFunction& function);
// Blue, green, red and alpha through the tables of red, green, blue and alpha.
void TransferPixels(CPixelBufferView& view, const TransferTable tables[4]);

// Every pixel of `view` taken from `source` (a copy of it) at the point the map points at;
// pixels whose point falls outside become transparent black. The scales must be finite.
void DisplacePixels(CPixelBufferView& view, const CPixelBufferView& source,
                    const CPixelBufferView& map, double scale, int32_t xChannel, int32_t yChannel,
                    double xScale, double yScale);

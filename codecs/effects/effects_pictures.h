// New pictures for the effects operations that answer one: an offscreen bitmap surface of the
// drawing services bound to the owner's image library, and the picture snapped from it.
#pragma once

#include <cstdint>
#include <memory>

#include "draw/picture.h"
#include "platform/win32/gdi_types.h"

// Surface types of the new pictures.
namespace effects_picture_types {
inline constexpr int32_t kRgb24 = 1;
inline constexpr int32_t kArgb32 = 4;
}  // namespace effects_picture_types

using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;

// A new picture of `size` (one reference for the caller) on a bitmap surface of `type`, made
// through drawing services of `owner`'s image library; for kArgb32 a 32-bit GDI bitmap with
// alpha when the GDI+ one gives no picture. Null when it cannot be made.
PicturePtr pNewEffectsPicture(CPicture* owner, const SIZE& size, int32_t type);

// The glue that lets the image library rotate the pixels of a runtime image object in place
// through a raster image. Here the runtime's image objects are drawing destinations
// (IZEPImage): the one that hands out a device context on its pixels owns them. The second
// interface and the separate target of other runtimes have no counterpart and stay null.
#pragma once

#include "codecs/raster/raster_image.h"
#include "vm/protocol/zep_image.h"

// The objects to work on: the device-context owner is `object` itself when it has pixels and
// a device context on them. False otherwise.
bool bFindImageTarget(IZEPImage* object, IZEPImage** owner, void** second, void** target);

// The bitmap selected into the owner's device context, without alpha, as the image.
void CopyBitmapFromObject(IZEPImage* owner, CRasterImage* image);

// Whether the owner is at least as wide and as high as the image.
bool bObjectHoldsImage(IZEPImage* owner, void* second, void* target, const CRasterImage& image);

// An owner whose size does not hold the image cannot be resized through its interface: false.
bool bResizeObjectToImage(void* host, IZEPImage* owner, void* second, void* target,
                          const CRasterImage& image);

// Draws the image into the owner's device context at (0, 0) in its own size and asks the
// owner to repaint; the drawing's result (1 when drawn), 0 when the owner cannot hold it.
int32_t nWriteBackToObject(void* host, IZEPImage* owner, void* second, void* target,
                           const CRasterImage& image);

// What the save functions share: saving a destination (through the control itself when it
// writes its own files, else through its picture) and saving a picture to a file or into
// memory. Both fill `result` with a boolean, or with the file's bytes as a buffer for the name
// "*EN MEMOIRE*"; failures to open or replace the file are reported into `error`.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CImageDrawParams;
class CPicture;
class CVMValue;
class CXError;
class IZEPImage;

// `bitsPerPixel` and `colour` (a ColourValue, the background) are what the destination's
// picture is asked with. No destination, or an empty one: false without error.
void SaveDestination(CXError* error, CVMValue* result, IZEPImage* destination, LPCWSTR name,
                     CImageDrawParams& options, int32_t bitsPerPixel, uint32_t colour);

// The picture written in the options' format to `name` (completed with the format's
// extension), or into memory. The picture's own failures go into `error` through its save.
void SaveSurface(CXError* error, CVMValue* result, CPicture* picture, LPCWSTR name,
                 const CImageDrawParams& options);

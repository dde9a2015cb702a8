// The two external image libraries other modules reach through the image-library exports: an
// auxiliary one and the main one, through which all of the module's own image work goes. They
// exist between the first bExternalInitLibrary and the matching last ExternalTermLibrary.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CExternalImageLibrary;
class CImageLibrary;
class IComposanteProxy;

extern CExternalImageLibrary* gpAuxImageLibrary;
extern CExternalImageLibrary* gpMainImageLibrary;
// Initialisations not matched by a termination.
extern int32_t gnExternalInitCount;

// The main library's manager, or null outside the initialised period.
CImageLibrary* pGetMainImageLibrary();
// Clears these bits of the main library's enabled-format mask; nothing without the library.
void DisableMainLibraryFormats(uint32_t formatBits);
// Sets or clears these bits of the main library's enabled-format mask; nothing without it.
void SetMainLibraryFormats(uint32_t formatBits, bool enabled);
// Module stop: the auxiliary, then the main library releases its "MainIMG" fallback component
// and forgets it, so that a later start asks again.
void ReleaseImageLibraryFallbacks();

// ---- Made and destroyed by the image-library side (image/library/).
// A new external library (count 0) with TIFF and SWF disabled.
CExternalImageLibrary* pNewExternalImageLibrary();
void DestroyExternalImageLibrary(CExternalImageLibrary* library);
// The library's outer interface, with its count raised by one.
IComposanteProxy* pAddRefExternalLibrary(CExternalImageLibrary* library);
CImageLibrary* pGetLibraryManager(CExternalImageLibrary* library);
// A new drawing-services object bound to the manager, as a component proxy (one owner).
IComposanteProxy* pNewDrawServicesProxy(CImageLibrary* owner);
// A new services proxy (code 48).
IComposanteProxy* pNewZEPServicesProxy();

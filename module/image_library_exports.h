// The image-library exports: other modules load the module as the runtime's image library and
// drawing service, initialise and terminate that side with a count, and obtain the external
// image libraries, drawing services and the services proxy by code.
#pragma once

#include <cstdint>

#include "module/module_export.h"
#include "platform/win32/types.h"

class IComposanteProxy;

// The version of the image-library interface: 27.
QX_MODULE_EXPORT int32_t CheckVersion();
// Counts one user; the first makes both libraries. 1, or 0 when they cannot be made (the
// count is then as before).
QX_MODULE_EXPORT int32_t bExternalInitLibrary(HINSTANCE instance);
// The last matching call destroys the link object and both libraries; a call without a
// matching initialisation does nothing.
QX_MODULE_EXPORT void ExternalTermLibrary();
// 1 the main library (count raised), 47 new drawing services on it, 48 a new services proxy;
// anything else, and 1 and 47 outside the initialised period, null.
QX_MODULE_EXPORT IComposanteProxy* pQueryProxy(int32_t code);
// As pQueryProxy for codes 1 and 47, on the auxiliary library when `which` is 1 and the main
// one otherwise; any other code null.
QX_MODULE_EXPORT IComposanteProxy* pQueryProxyEx(int32_t code, int32_t which);

// The instance handle given to the first initialisation (the SWF player reads it).
extern HINSTANCE ghExternalInstance;

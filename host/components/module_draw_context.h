// Drawing contexts from the loaded module's drawing services (pQueryProxy (47)), as the
// runtime's components get them.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class IDrawContext;

namespace qxhost {

// A context on the device context with the services' back-end flags, one reference for the
// caller; null when no module is loaded, its image-library side is not initialised, or the
// services make none. The services object is freed before this returns.
IDrawContext* NewModuleContextOnDc(HDC dc, uint32_t flags);

}  // namespace qxhost

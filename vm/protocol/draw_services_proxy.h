// What another module of the runtime sees of the drawing services that pQueryProxy (47) hands
// out: the component-proxy protocol (slot 6 frees the object) and then the services by slot.
// Only the operations the runtime's components call are declared here; the module's own
// IDrawServices continues the table from slot 8.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"
#include "vm/protocol/vm_services.h"

class IDrawContext;

class IDrawServicesProxy : public IComposanteProxy {
public:
    // 7: a drawing context on the device context, GDI+ or GDI by the flags (one reference for
    // the caller); without a device context the context has no surface.
    virtual IDrawContext* pCreateContextOnDc(HDC dc, uint32_t flags) = 0;

protected:
    ~IDrawServicesProxy() = default;
};

#include "host/components/module_draw_context.h"

#include "host/vm/vm_host.h"
#include "vm/protocol/draw_services_proxy.h"

namespace qxhost {

namespace {

constexpr int32_t kDrawServicesProxy = 47;

}  // namespace

// The services' dynamic type belongs to the module, which the vptr check would report.
__attribute__((no_sanitize("vptr"))) IDrawContext* NewModuleContextOnDc(HDC dc, uint32_t flags) {
    const QueryProxyFn query = Vm().Exports().queryProxy;
    if (query == nullptr) return nullptr;
    IComposanteProxy* proxy = query(kDrawServicesProxy);
    if (proxy == nullptr) return nullptr;
    IDrawContext* context = static_cast<IDrawServicesProxy*>(proxy)->pCreateContextOnDc(dc, flags);
    proxy->Release();
    return context;
}

}  // namespace qxhost

// Apart from the component so that its fuzz target builds without the VM stand-in.
#include "host/components/pdf_utils.h"
#include "vm/protocol/pdf_component.h"

namespace qxhost {

void RegisterPdfComponent(Services& services) {
    services.RegisterObject(kPdfUtilsName, [](const ServiceCall&) -> void* {
        return static_cast<IComposanteProxy*>(NewPdfUtils());
    });
}

}  // namespace qxhost

// The runtime's "HTTP" component: each query of the VM's services makes a proxy that fetches
// one "http://" URL and hands its body over as a VM buffer.
#pragma once

#include "host/components/http_client.h"
#include "host/vm/services.h"

namespace qxhost {

// Registers the component under "HTTP"; each query answers a new proxy (one reference, which
// the caller releases after the transfer).
void RegisterHttpComponent(Services& services, const HttpLimits& limits = {});

// A new proxy with one reference.
IComposanteProxy* NewHttpProxy(const HttpLimits& limits = {});

}  // namespace qxhost

// The runtime's "UnicodeManager" (scripts of characters, over ICU) and "UnicodeRenderer"
// (right-to-left reordering, over FriBidi) components, as proxies of the VM's services.
#pragma once

#include "host/vm/services.h"

namespace qxhost {

// Registers both proxies with the services object; each query makes a new proxy.
void RegisterUnicodeComponents(Services& services);

// A new proxy with one reference.
IComposanteProxy* NewUnicodeManager();
IComposanteProxy* NewUnicodeRenderer();

}  // namespace qxhost

// The runtime's XML component "GestionnaireXML": a proxy that parses files and memory blocks
// into the documents of host/components/xml_document.h.
#pragma once

#include "host/vm/services.h"

namespace qxhost {

// Registers the proxy with the services object; each query makes a new proxy.
void RegisterXmlComponent(Services& services);

// A new proxy with one reference.
IComposanteProxy* NewXmlManager();

}  // namespace qxhost

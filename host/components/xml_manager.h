// The runtime's XML component "GestionnaireXML" over libxml2: documents parsed without
// network access, without loading external DTDs or entities and without substituting
// entities, within libxml2's normal size and depth limits.
#pragma once

#include "host/vm/services.h"

namespace qxhost {

// Registers the proxy with the services object; each query makes a new proxy.
void RegisterXmlComponent(Services& services);

// A new proxy with one reference.
IComposanteProxy* NewXmlManager();

}  // namespace qxhost

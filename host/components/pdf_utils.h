// The runtime's PDF component "PDFUtils": pictures whose pages poppler renders onto cairo
// image surfaces (vm/protocol/pdf_component.h).
#pragma once

#include "host/vm/services.h"

class IPdfUtils;

namespace qxhost {

// Registers the component object with the services object; each request makes a new one.
void RegisterPdfComponent(Services& services);

// A new component object with one reference.
IPdfUtils* NewPdfUtils();

}  // namespace qxhost

// Module-wide objects made on demand and released at the final stop, under gcsModule: the SVG
// colour-substitution map, the SVG keyword tables, and the runtime's "FactoryPIC" and
// "PDFUtils" objects. After a stop each is made again on its next use.
#pragma once

class IComposanteProxy;

// The runtime's "FactoryPIC" object (its own picture format), asked of the VM's services
// while none is held; null when the VM has none (asked again next time) or before the start.
// The module keeps the reference; callers do not release it.
IComposanteProxy* pGetFactoryPIC();
// The runtime's "PDFUtils" object (PDF pages), held likewise.
IComposanteProxy* pGetPDFUtils();

// Final stop, in this order: the SVG colour-substitution map, the SVG keyword tables, the
// "FactoryPIC" and the "PDFUtils" objects (each released through its slot 6); every pointer
// is cleared.
void ReleaseModuleSingletons();

// Module-wide objects made on demand and released at the final stop, under gcsModule.
#pragma once

// Final stop: the SVG colour-substitution map, the SVG keyword tables, and the "FactoryPIC"
// and "PDFUtils" objects.
void ReleaseModuleSingletons();

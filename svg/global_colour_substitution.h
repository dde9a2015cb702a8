// The global SVG colour substitution: colours of SVG documents that the program asks to be
// drawn in another colour (language function 54). Declared here, where the call stubs see
// it; the SVG subsystem keeps the map (made on the first substitution, deleted at module stop
// and unload).
#pragma once

#include <cstdint>

class CZEPCouleur;

// With two objects, the first's colour is drawn as the second's from now on; with a null
// `to`, the first colour's mapping is removed (when the map exists). Nothing fails.
void SetGlobalSvgColorSubstitution(const CZEPCouleur* from, const CZEPCouleur* to);
// The colour that replaces `colour` (0x00BBGGRR) in SVG drawing: true and *substitute set
// when one is mapped.
bool bFindSvgColorSubstitution(uint32_t colour, uint32_t* substitute);

// The body of language function 54: colours of SVG documents that the program asks to be
// drawn in another colour. Declared apart, where the call stubs see it.
#pragma once

#include <cstdint>

class CZEPCouleur;

// With two objects, the first's colour is drawn as the second's from now on; with a null
// `to`, the first colour's substitution is removed. Nothing fails.
void SetGlobalSvgColorSubstitution(const CZEPCouleur* from, const CZEPCouleur* to);

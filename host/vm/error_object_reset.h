// Puts a component instance's error object back to "no error" after the VM has read it, so
// that the next call starts clean: the object's own text operation frees its message and
// trace (they live on the module's heap), its nested errors go, the level becomes 1 and the
// number 0. Whatever else it carries is replaced when the module next sets an error.
#pragma once

class CXError;

namespace qxhost {

// Nothing for null.
void ResetErrorObject(CXError* error);

}  // namespace qxhost

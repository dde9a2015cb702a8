#include "draw/d2d/directx_factories.h"

// No factory object is made yet: nothing in the module draws through Direct2D so far.
void CDirectXFactories::ReleaseAll() {}

void ReleaseAllDirectXFactories() {
    CDirectXFactories::ReleaseAll();
}

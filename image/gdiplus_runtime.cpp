#include "image/gdiplus_runtime.h"

#include "vm/neighbour_services.h"

namespace {
// The GDI+ start-up token; 0 while GDI+ is not started by the module.
unsigned long gnGdiplusToken = 0;
}  // namespace

// GDI+ is not offered on this platform yet: the start fails and nothing needs shutting down.
bool bStartGdiplusOnce() {
    return false;
}

void StopGdiplusOnce() {
    if (gnGdiplusToken != 0) gnGdiplusToken = 0;
}

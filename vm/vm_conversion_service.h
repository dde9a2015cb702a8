// The VM's conversion functions as the module found them in the VM's library. Set by
// bInitKLConvFromVM before any conversion and never cleared; null until then.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/conversions.h"

extern qx::vm::ConversionDepassementExtFn gpfnConversionDepassementExt;
extern qx::vm::FinConversionFn gpfnFinConversion;

// False at once unless a >= 2 and b <= 2. Otherwise looks up "nConversionDepassementExt" and
// then "FinConversion" in the VM's library, storing each as found (a missing first one ends
// the search); true when both were found. A later call replaces the stored pointers.
bool bInitConversionService(HMODULE vmModule, int32_t a, int32_t b);

// True when both functions are known.
bool bConversionServiceReady();

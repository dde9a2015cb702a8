// The component descriptors: the records through which the VM learns what a component of the
// module offers. The module's descriptors form a chain (component 61, then 25).
#pragma once

#include "vm/protocol/descriptor_records.h"

// The two descriptors of this module and the head of their chain (null before load).
extern STComposanteDesc gComposante61Desc;
extern STComposanteDesc gComposante25Desc;
extern STComposanteDesc* gpComposanteList;

// Load time: chains component 25, then 61 in front of it.
void ChainComposanteDescriptors();

/*
 * Holds the module's definition record, usable for message lookups before the component layer
 * fills in its five entry points.
 */
#include "foundation/module_def.h"

#include "foundation/message_blocks.h"

// The values are positional and must keep the field order of STModuleDef.
STModuleDef gModuleDef = {
    gstErrorDef,
    kErrorDefCount,
    kModuleNumber,
    u"qx270zep.dll",
    u"27.0.309.2",
    bFindModuleMessage,
    nullptr,
    nullptr,
    1,
    nullptr,
    0,
    nullptr,
    nullptr,
    {0, 0, 0},
};

// Plain assignments without a lock, so call it before other threads read the record.
void SetModuleEntryPoints(const STModuleEntryPoints& entryPoints) {
    gModuleDef.pfnExternalInitLibrary = entryPoints.pfnExternalInitLibrary;
    gModuleDef.pfnExternalTermLibrary = entryPoints.pfnExternalTermLibrary;
    gModuleDef.pfnQueryProxy = entryPoints.pfnQueryProxy;
    gModuleDef.pfnInfoComposante = entryPoints.pfnInfoComposante;
    gModuleDef.pfnExecution = entryPoints.pfnExecution;
}

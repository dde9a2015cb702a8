/*
 * Deletes the module-wide SVG tables while holding the module lock.
 */
#include "vm/module_singletons.h"

#include "vm/module_lock.h"
#include "vm/neighbour_services.h"

void ReleaseModuleSingletons() {
    CModuleLock lock;
    DeleteGlobalSvgColorSubstitution();
    DeleteSvgKeywordTables();
}

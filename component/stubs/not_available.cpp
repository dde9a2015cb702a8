/*
 * Turns a missing feature into a system-level error on the given error object, naming the feature
 * in the message.
 */
#include "component/stubs/not_available.h"

#include "foundation/module_def.h"
#include "foundation/xerror.h"

void ReportNotAvailable(CXError* error, LPCWSTR what) {
    if (error == nullptr) return;
    error->Clear();
    error->SetLevel(kErrorLevelSystem);
    error->AddMessage(gModuleDef, kMessageNotAvailable, what != nullptr ? what : u"");
}

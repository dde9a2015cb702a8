/*
 * Passes the module's service requests on to the process-wide VM.
 */
#include "host/vm/vm_execution.h"

#include "host/vm/vm_host.h"
#include "vm/protocol/vm_services.h"

extern "C" intptr_t Execution(int32_t code, intptr_t number) {
    if (code != qx::vm::kVMServiceRequest) return 0;
    return qxhost::Vm().AnswerService(number);
}

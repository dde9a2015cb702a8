#include "host/vm/call_context.h"

#include <cstring>
#include <utility>

#include "vm/protocol/vm_types.h"

namespace qxhost {

CallContext::CallContext() {
    call_.pContext = this;
    property_.pContext = this;
}

CallContext::~CallContext() {
    for (VMResult& result : results_) {
        if (result.object != nullptr) result.object->Release();
    }
}

int32_t CallContext::nReport(int32_t, int32_t, int32_t, int32_t, CXError*) {
    return 0;
}

int32_t CallContext::bReadArgument(int32_t, int32_t, STVMValueRecord*, CXError*) {
    return 0;
}

int32_t CallContext::nSlot132(int32_t, int32_t, IVMContext*) {
    return 0;
}

int32_t CallContext::nSetResult(int32_t, const void* value, int32_t type) {
    return Keep(value, type);
}

int32_t CallContext::nSetPropertyResult(STPropertyContext*, const void* value, int32_t type) {
    return Keep(value, type);
}

void* CallContext::pNewArray(int32_t) {
    return nullptr;
}

int32_t CallContext::bReadArgumentEx(int32_t, int32_t, STVMValueRecord*, CXError*) {
    return 0;
}

std::vector<VMResult> CallContext::TakeResults() {
    return std::exchange(results_, {});
}

// The value is read in the width its type gives; unknown types keep only their code.
int32_t CallContext::Keep(const void* value, int32_t type) {
    VMResult result;
    result.type = type;
    if (value != nullptr) {
        switch (type) {
            case kVMBoolean:
            case kVMInt32:
            case kVMAddress:
                std::memcpy(&result.word, value, sizeof(result.word));
                break;
            case kVMReal8:
                std::memcpy(&result.real, value, sizeof(result.real));
                break;
            case kVMObject:
                std::memcpy(&result.object, value, sizeof(result.object));
                break;
            default:
                break;
        }
    }
    results_.push_back(result);
    return 0;
}

}  // namespace qxhost

/*
 * Plays the VM's side of a call. BeginCall sets the handle and the arguments, the stub reads them
 * by position through the context and hands results back, and these gather in order until
 * TakeResults or the destructor. Reports and slot 132 calls are only logged. The context owns the
 * references in its results until they are taken; whoever takes them must release them.
 */
#include "host/vm/call_context.h"

#include <cstring>
#include <utility>

#include "vm/protocol/vm_types.h"

namespace qxhost {

CallContext::CallContext() {
    // Both records point back to this object, so it must stay at its address while a stub uses
    // them.
    call_.pContext = this;
    property_.pContext = this;
}

CallContext::~CallContext() {
    for (VMResult& result : results_)
        ReleaseResult(result);
}

void CallContext::BeginCall(int32_t callHandle, std::vector<VMValue> arguments) {
    // From here on, reads with another handle are refused. Results and logged calls of earlier
    // calls stay.
    call_.nCallHandle = callHandle;
    arguments_ = std::move(arguments);
}

// Recorded; the VM's own bookkeeping behind this report has nothing to do here.
int32_t CallContext::nReport(int32_t a, int32_t code, int32_t c, int32_t count, CXError* error) {
    // The error pointer is logged as a plain number, and the error may be gone by the time the log
    // is read.
    calls_.push_back({67, {a, code, c, count, reinterpret_cast<intptr_t>(error)}});
    return 0;
}

int32_t CallContext::bReadArgument(int32_t position, int32_t callHandle, STVMValueRecord* out,
                                   CXError*) {
    return Read(position, callHandle, out, false);
}

int32_t CallContext::bReadArgumentEx(int32_t position, int32_t callHandle, STVMValueRecord* out,
                                     CXError*) {
    return Read(position, callHandle, out, true);
}

// Only the call in progress answers; slot 128 does not hand out objects.
int32_t CallContext::Read(int32_t position, int32_t callHandle, STVMValueRecord* out,
                          bool objects) {
    // Positions count from 1: with two arguments, 1 and 2 answer, while 0 and 3 return 0 and leave
    // `out` untouched. Testing for less than 1 first keeps a negative position from becoming a
    // huge unsigned one.
    if (out == nullptr || callHandle != call_.nCallHandle || position < 1 ||
        static_cast<size_t>(position) > arguments_.size()) {
        return 0;
    }
    const VMValue& argument = arguments_[static_cast<size_t>(position) - 1];
    // Refused before the copy, so the caller's record stays as it was.
    if (!objects && argument.Type() == kVMObject) return 0;
    CopyValueRecord(argument.Record(), out);
    return 1;
}

int32_t CallContext::nSlot132(int32_t a, int32_t callHandle, IVMContext* context) {
    calls_.push_back({132, {a, callHandle, reinterpret_cast<intptr_t>(context)}});
    return 0;
}

int32_t CallContext::nSetResult(int32_t, const void* value, int32_t type) {
    // The handle is not compared, so a result is kept whichever call it names. Property results
    // join the same list.
    return Keep(value, type);
}

int32_t CallContext::nSetPropertyResult(STPropertyContext*, const void* value, int32_t type) {
    return Keep(value, type);
}

void* CallContext::pNewArray(int32_t) {
    // Arrays are not offered: every kind gets null.
    return nullptr;
}

std::vector<VMResult> CallContext::TakeResults() {
    // Leaves an empty list behind, so the destructor cannot release references that now belong to
    // the taker.
    return std::exchange(results_, {});
}

// The value is read in the width its type gives; unknown types keep only their code.
int32_t CallContext::Keep(const void* value, int32_t type) {
    VMResult result;
    result.type = type;
    // A null value still adds a result, with its type and default fields.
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
                // `value` points to the object pointer, not to the object. Copying it adds no
                // reference; the one the module handed over passes to the result.
                std::memcpy(&result.object, value, sizeof(result.object));
                break;
            case kVMValue:
                result.value = ReadValueRecord(static_cast<const STVMValueRecord*>(value));
                break;
            case kVMFrameworkObject:
                std::memcpy(&result.framework, value, sizeof(result.framework));
                break;
            default:
                break;
        }
    }
    results_.push_back(std::move(result));
    return 0;
}

void ReleaseResult(VMResult& result) {
    // Each pointer is cleared as it is released, so a second call on the same result does nothing.
    if (IVMObject* object = std::exchange(result.object, nullptr)) object->Release();
    if (IVMObject* object = std::exchange(result.value.object, nullptr)) object->Release();
    if (IQXObject* framework = std::exchange(result.framework, nullptr)) framework->Release();
}

}  // namespace qxhost

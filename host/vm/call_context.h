// The VM's call interface as the stand-in offers it to stubs: the arguments of the call in
// progress are VM values that slots 128 and 211 hand out by position; results handed back
// through slots 133 and 181 are kept for the caller to read; slots 132 and 67 are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/vm/vm_value_record.h"
#include "vm/protocol/qx_object.h"
#include "vm/protocol/vm_context.h"
#include "vm/protocol/vm_object.h"

namespace qxhost {

// A result as the VM took it: the EVMType and the value in the field that type uses. An
// object result (EVMType 111) comes with a reference, which the result's owner releases. A
// value result (EVMType 31) is read when it is handed over, since the module destroys it
// right after: `value` holds what it carried (its own object reference included).
struct VMResult {
    int32_t type = 0;
    int32_t word = 0;
    double real = 0.0;
    IVMObject* object = nullptr;
    ValueReading value;
    // A framework object (EVMType 30), with the reference the module handed over.
    IQXObject* framework = nullptr;
};

// One call of slot 132 or 67, as the module made it.
struct ContextCall {
    int32_t slot = 0;
    std::vector<intptr_t> arguments;
};

class CallContext final : public IVMContext {
public:
    CallContext();
    CallContext(const CallContext&) = delete;
    CallContext& operator=(const CallContext&) = delete;
    // Releases the object results nobody took.
    ~CallContext();

    // The records to hand the stubs; both point to this context.
    STCallContext* Call() { return &call_; }
    STPropertyContext* Property() { return &property_; }

    // The call in progress: its handle (STCallContext's) and its arguments, position 1 first.
    void BeginCall(int32_t callHandle, std::vector<VMValue> arguments);
    const std::vector<VMValue>& Arguments() const { return arguments_; }

    int32_t nReport(int32_t a, int32_t code, int32_t c, int32_t count, CXError* error) override;
    int32_t bReadArgument(int32_t position, int32_t callHandle, STVMValueRecord* out,
                          CXError* error) override;
    int32_t nSlot132(int32_t a, int32_t callHandle, IVMContext* context) override;
    int32_t nSetResult(int32_t callHandle, const void* value, int32_t type) override;
    int32_t nSetPropertyResult(STPropertyContext* context, const void* value,
                               int32_t type) override;
    void* pNewArray(int32_t kind) override;
    int32_t bReadArgumentEx(int32_t position, int32_t callHandle, STVMValueRecord* out,
                            CXError* error) override;

    // The results in the order they came; TakeResults hands over their object references.
    const std::vector<VMResult>& Results() const { return results_; }
    std::vector<VMResult> TakeResults();
    // Calls of slots 132 and 67, in order.
    const std::vector<ContextCall>& Calls() const { return calls_; }

private:
    int32_t Keep(const void* value, int32_t type);
    int32_t Read(int32_t position, int32_t callHandle, STVMValueRecord* out, bool objects);

    STCallContext call_{};
    STPropertyContext property_{};
    std::vector<VMValue> arguments_;
    std::vector<VMResult> results_;
    std::vector<ContextCall> calls_;
};

// Releases a result's object references (the one it holds and the one its value holds).
void ReleaseResult(VMResult& result);

}  // namespace qxhost

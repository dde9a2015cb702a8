// The VM's call interface as the stand-in offers it to stubs: results handed back through
// slots 133 and 181 are kept for the caller to read; argument reads find nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/protocol/vm_context.h"
#include "vm/protocol/vm_object.h"

namespace qxhost {

// A result as the VM took it: the EVMType and the value in the field that type uses. An
// object result (EVMType 111) comes with a reference, which the result's owner releases.
struct VMResult {
    int32_t type = 0;
    int32_t word = 0;
    double real = 0.0;
    IVMObject* object = nullptr;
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

private:
    int32_t Keep(const void* value, int32_t type);

    STCallContext call_{};
    STPropertyContext property_{};
    std::vector<VMResult> results_;
};

}  // namespace qxhost

// Component instances as the VM holds them: made by the descriptor's instance factory,
// called through the instance protocol, destroyed through its slot 6. An instance must go
// before the module that made it is unloaded.
#pragma once

#include <cstdint>
#include <string>

#include "vm/protocol/composante_protocol.h"
#include "vm/protocol/descriptor_records.h"

namespace qxhost {

// What the VM reads of an instance's error object after a call.
struct ErrorReading {
    bool present = false;  // the instance answered an error object
    int32_t level = 0;     // 1: no error
    uint32_t number = 0;
    std::u16string message;
    std::u16string trace;

    bool IsError() const { return present && level != 1; }
};

// The leading fields of an error object (see vm/protocol/error_object.h); null reads absent.
ErrorReading ReadErrorObject(const CXError* error);

class ComposanteInstance {
public:
    ComposanteInstance() = default;
    // Takes the factory's answer (null gives an empty holder).
    explicit ComposanteInstance(CXComposante* instance);
    ComposanteInstance(ComposanteInstance&& other) noexcept;
    ComposanteInstance& operator=(ComposanteInstance&& other) noexcept;
    ComposanteInstance(const ComposanteInstance&) = delete;
    ComposanteInstance& operator=(const ComposanteInstance&) = delete;
    // Destroys the instance through slot 6.
    ~ComposanteInstance();

    explicit operator bool() const { return instance_ != nullptr; }
    IXComposante* operator->() const { return instance_; }
    IXComposante* Get() const { return instance_; }
    // The pointer the VM hands the call stubs.
    CXComposante* Handle() const;

    // Slot 8, read.
    ErrorReading Error() const;
    // Destroys the instance now (slot 6); the holder is then empty.
    void Reset();

private:
    IXComposante* instance_ = nullptr;
};

// Calls the descriptor's instance factory; an empty holder when it has none, answers null or
// throws.
ComposanteInstance NewComposanteInstance(const STComposanteDesc& descriptor);

}  // namespace qxhost

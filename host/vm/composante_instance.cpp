/*
 * Finds a component's descriptor by number, has its factory make an instance, and keeps the result
 * in a move-only holder that releases it once. VirtualMachine::NewInstance walks the module's
 * descriptor chain and hands the match to NewComposanteInstance; a missing component, a missing
 * factory or a throwing one gives an empty holder. Error objects are copied into plain values, so
 * a reading stays usable after the instance is gone.
 */
#include "host/vm/composante_instance.h"

#include <cstring>
#include <utility>

#include "host/vm/vm_host.h"
#include "vm/protocol/error_object.h"

namespace qxhost {

namespace {

std::u16string TextOf(const WCHAR* text) {
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The protocol's promise: the factory's CXComposante is its IXComposante at the same address.
IXComposante* ProtocolOf(CXComposante* instance) {
    return reinterpret_cast<IXComposante*>(instance);
}

}  // namespace

ErrorReading ReadErrorObject(const CXError* error) {
    ErrorReading reading;
    if (error == nullptr) return reading;
    STErrorObjectHead head;
    // Copied by bytes, so nothing is assumed about the alignment or the C++ type of the module's
    // object.
    std::memcpy(&head, error, sizeof head);
    reading.present = true;
    reading.level = head.nLevel;
    reading.number = head.nErrorNumber;
    reading.message = TextOf(head.pMessage);
    reading.trace = TextOf(head.pTrace);
    return reading;
}

ComposanteInstance::ComposanteInstance(CXComposante* instance) : instance_(ProtocolOf(instance)) {}

ComposanteInstance::ComposanteInstance(ComposanteInstance&& other) noexcept
    : instance_(std::exchange(other.instance_, nullptr)) {}

ComposanteInstance& ComposanteInstance::operator=(ComposanteInstance&& other) noexcept {
    if (this != &other) {
        // The instance held so far goes first; overwriting the pointer would leak it.
        Reset();
        instance_ = std::exchange(other.instance_, nullptr);
    }
    return *this;
}

ComposanteInstance::~ComposanteInstance() {
    Reset();
}

CXComposante* ComposanteInstance::Handle() const {
    return reinterpret_cast<CXComposante*>(instance_);
}

ErrorReading ComposanteInstance::Error() const {
    return instance_ != nullptr ? ReadErrorObject(instance_->pGetError()) : ErrorReading{};
}

void ComposanteInstance::Reset() {
    // The holder is emptied before Release runs, so a second Reset, or the destructor after it,
    // finds null and releases nothing.
    if (IXComposante* instance = std::exchange(instance_, nullptr)) instance->Release();
}

ComposanteInstance NewComposanteInstance(const STComposanteDesc& descriptor) {
    if (descriptor.pfnNewInstance == nullptr) return {};
    try {
        return ComposanteInstance(descriptor.pfnNewInstance());
    } catch (...) {
        // A failed allocation in the factory: the VM has no instance.
        return {};
    }
}

ComposanteInstance VirtualMachine::NewInstance(int32_t composante) {
    const auto* desc =
        reinterpret_cast<const STComposanteDesc*>(InfoComposante(kInfoDescriptor, 0));
    // The chain is the module's; a bound keeps a damaged one from looping.
    for (int hops = 0; desc != nullptr && hops < 64; desc = desc->pNext, ++hops) {
        // A record of another size is passed over, but its pNext is still followed.
        if (desc->nSize == sizeof(STComposanteDesc) && desc->nComposante == composante)
            return NewComposanteInstance(*desc);
    }
    return {};
}

}  // namespace qxhost

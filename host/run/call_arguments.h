// One call's arguments as the VM lays them out for a stub: for every declared parameter the
// storage its EVMType asks for (vm/protocol/stub_arguments.h) and an array of pointers to
// them, plus every script argument as a VM value for the call context (slots 128 and 211
// read them by position, the extra arguments of a variable-argument overload included). A
// window goes where a destination is declared, as the control's destination interface, and
// where a window is declared, as the runtime's window interface.
#pragma once

#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/run/script_values.h"
#include "host/run/window_value.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"
#include "host/vm/vm_value_record.h"
#include "vm/protocol/font_value.h"
#include "vm/protocol/vm_geometry.h"

namespace qxrun {

// An argument the runner cannot hand over in the form its parameter is declared.
struct ArgumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The 32-bit word of an integer: colours and flags are written in hex up to 0xFFFFFFFF, so
// their 32 bits are kept. Throws ArgumentError outside that range.
int32_t ToWord(int64_t value);

// A script value as a VM value (an empty one for no value). Throws ArgumentError for a kind
// the VM has no value of.
qxhost::VMValue ToVMValue(const ScriptValue& value);

class CallArguments {
public:
    // The storage of `arguments` for `overload`. For a method the first argument is the
    // object the method is called on: it is not in the array (the stub gets it apart) but it
    // stays position 1 of the call. Throws ArgumentError.
    CallArguments(std::span<const ScriptValue> arguments, const qxhost::OverloadInfo& overload,
                  const qxhost::ComponentInfo& component, const qxhost::LanguageTypes& types);
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    void** Pointers() { return pointers_.data(); }
    size_t Count() const { return pointers_.size(); }
    // Every argument as a VM value, position 1 first.
    std::vector<qxhost::VMValue> Values() const;

private:
    void* Store(const ScriptValue& value, VMTypeWord word, const qxhost::ComponentInfo& component,
                const qxhost::LanguageTypes& types);
    void* StoreDestination(const ScriptObject& object, const qxhost::LanguageTypes& types);

    std::span<const ScriptValue> arguments_;
    std::vector<void*> pointers_;
    std::deque<int32_t> words_;
    std::deque<double> reals_;
    std::deque<float> floats_;
    std::deque<intptr_t> addresses_;
    std::deque<std::u16string> texts_;
    std::deque<const char16_t*> textPointers_;
    std::deque<void*> objects_;
    std::deque<STVMRect> rects_;
    std::deque<qxhost::VMValue> values_;
    std::deque<qxhost::ImageControlRef> windows_;  // the windows passed as destinations
    std::deque<WindowValue> windowValues_;         // the windows passed as window values
    std::deque<STVMFontValue> fonts_;
    // The destinations taken for the call, released with the arguments (also when building
    // them fails half-way). They are the module's IZEPImage interfaces, whose first two slots
    // (AddRef, Release) are those of every counted interface.
    struct HeldReferences {
        std::vector<IVMValueObject*> objects;
        HeldReferences() = default;
        HeldReferences(const HeldReferences&) = delete;
        HeldReferences& operator=(const HeldReferences&) = delete;
        ~HeldReferences();
    };
    HeldReferences destinations_;
};

}  // namespace qxrun

/*
 * Reads, writes and lists the values an object keeps under integer keys. The number is first
 * wrapped in a VM value to serve as the key, and answers come back through a slot on the stack
 * that copies what it is given. A status of 0 from the object counts as success.
 */
#include "host/run/values_by_number.h"

#include <stdexcept>
#include <string>

#include "host/run/utf_text.h"

namespace qxrun {
namespace {

// The slot results travel through: it keeps a copy of the value it is given.
class ValueSlot final : public IVMValueSlot {
public:
    // The slot lives on its caller's stack, so the count does not govern its life and both calls
    // answer a fixed 1.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void SetInteger(int32_t value) override { qxhost::SetInt32Value(value_.Record(), value); }
    void SetValue(const STVMValueRecord* value) override {
        // A copy lets the slot be read after the call that filled it has returned.
        qxhost::CopyValueRecord(value, value_.Record());
    }
    int32_t nGetInteger() override { return qxhost::ReadValueRecord(value_.Record()).integer; }
    const STVMValueRecord* Record() const { return value_.Record(); }

private:
    qxhost::VMValue value_;
};

qxhost::VMValue Number(int32_t number) {
    qxhost::VMValue value;
    qxhost::SetInt32Value(value.Record(), number);
    return value;
}

}  // namespace

std::optional<qxhost::ValueReading> ReadValueByNumber(IVMIndexed* values, int32_t number,
                                                      CXError* error) {
    const qxhost::VMValue key = Number(number);
    ValueSlot slot;
    // The object fills the error itself; here a refusal just becomes an empty result.
    if (values->nGetValue(key.Record(), &slot, 0, error) != 0) return std::nullopt;
    return qxhost::ReadValueRecord(slot.Record());
}

bool WriteValueByNumber(IVMIndexed* values, int32_t number, const ScriptValue& value,
                        CXError* error) {
    const qxhost::VMValue key = Number(number);
    qxhost::VMValue given;
    if (const auto* i = std::get_if<int64_t>(&value)) {
        qxhost::SetInt32Value(given.Record(), static_cast<int32_t>(*i));
    } else if (const auto* b = std::get_if<bool>(&value)) {
        qxhost::SetBooleanValue(given.Record(), *b);
    } else if (const auto* r = std::get_if<double>(&value)) {
        qxhost::SetDoubleValue(given.Record(), *r);
    } else if (const auto* t = std::get_if<std::string>(&value)) {
        // Script texts are UTF-8, while the VM value takes UTF-16.
        qxhost::SetTextValue(given.Record(), Utf8ToUtf16(*t));
    } else {
        // Other kinds, no value included, throw before the object is touched, so a false result
        // can come only from the object's own refusal.
        throw std::invalid_argument("values by number take integers, booleans, reals or texts");
    }
    return values->nSetValue(key.Record(), given.Record(), 0, error) == 0;
}

std::vector<int32_t> ValueNumbers(IVMIndexed* values) {
    std::vector<int32_t> numbers;
    IVMEnumerator* walk = values->pEnumerate(0, nullptr);
    // No enumerator gives the same empty list as an object without values.
    if (walk == nullptr) return numbers;
    // nFirst and nNext answer 0 as long as there is a current key, so an empty object ends the
    // loop at once.
    for (int32_t end = walk->nFirst(); end == 0; end = walk->nNext()) {
        // A new slot for each key keeps nothing of the previous one.
        ValueSlot key;
        walk->GetCurrentKey(&key);
        numbers.push_back(key.nGetInteger());
    }
    // Gives back the enumerator after its last use.
    walk->Release();
    return numbers;
}

}  // namespace qxrun

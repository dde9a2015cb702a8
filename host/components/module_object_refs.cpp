#include "host/components/module_object_refs.h"

#include <cstdint>

namespace qxhost {

// The views are not in an anonymous namespace: the compiler would then know that no class
// implements them and turn every call into a pure virtual call.
namespace slot_views {

class ContextSlots {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1

protected:
    ~ContextSlots() = default;
};

class AttributeSlots {
public:
    virtual ~AttributeSlots() = default;  // 0
    virtual int32_t nGetKind() = 0;       // 1
    virtual int32_t AddRef() = 0;         // 2
    virtual int32_t Release() = 0;        // 3
};

}  // namespace slot_views

namespace {

using slot_views::AttributeSlots;
using slot_views::ContextSlots;

// The objects' dynamic types belong to the module, which the vptr check would report.
template <typename View, typename T>
View* ViewOf(T* object) {
    return reinterpret_cast<View*>(object);
}

}  // namespace

__attribute__((no_sanitize("vptr"))) void AddRefContext(IDrawContext* context) {
    if (context != nullptr) ViewOf<ContextSlots>(context)->AddRef();
}

__attribute__((no_sanitize("vptr"))) void ReleaseContext(IDrawContext* context) {
    if (context != nullptr) ViewOf<ContextSlots>(context)->Release();
}

__attribute__((no_sanitize("vptr"))) void AddRefAttributes(IDrawAttributes* attributes) {
    if (attributes != nullptr) ViewOf<AttributeSlots>(attributes)->AddRef();
}

__attribute__((no_sanitize("vptr"))) void ReleaseAttributes(IDrawAttributes* attributes) {
    if (attributes != nullptr) ViewOf<AttributeSlots>(attributes)->Release();
}

}  // namespace qxhost

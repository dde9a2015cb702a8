// Behaviours of the types that hold a reference to an object: framework objects (30, 50,
// 65), COM interfaces (83), the VM's object interfaces and module objects (108, 111, 135,
// 136, 141 to 143) and the VM objects of the object manager (160). The payload is the
// pointer; the value holds one reference while it is set.
#include "foundation/qx_unknown.h"
#include "foundation/vm_links.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

namespace {

struct FrameworkObject {
    using Object = CQXUnknown;
    static void AddRef(Object* object) { object->AddRef(); }
    static void Release(Object* object) { object->Release(); }
};

struct ComObject {
    using Object = IVMComReference;
    static void AddRef(Object* object) { object->AddRef(); }
    static void Release(Object* object) { object->Release(); }
};

struct InterfaceObject {
    using Object = IVMValueObject;
    static void AddRef(Object* object) { object->AddRef(); }
    static void Release(Object* object) { object->Release(); }
};

struct ManagedObject {
    using Object = IVMManagedObject;
    static void AddRef(Object* object) { object->AddRef(); }
    static void Release(Object* object) { object->Release(); }
};

template <typename Kind>
struct HeldObject {
    using Object = typename Kind::Object;

    static Object* pObject(const STVMValueBody* body) {
        return static_cast<Object*>(pLoadPointer(body));
    }

    static void Clear(STVMValueBody* body, int32_t /*flags*/) {
        if (Object* object = pObject(body)) Kind::Release(object);
        InstallEmpty(body);
    }

    static void CopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
        CopyInto(body, destination, pObject(body));
    }

    // The new object gets its reference before the old one is released, so storing the
    // object a value holds already is harmless.
    static int32_t Store(STVMValueBody* body, const void* argument) {
        auto* object = static_cast<Object*>(const_cast<void*>(argument));
        Object* old = pObject(body);
        if (object == old) return kVMValueOk;
        if (object != nullptr) Kind::AddRef(object);
        PutPointer(body, object);
        if (old != nullptr) Kind::Release(old);
        return kVMValueOk;
    }

    static int32_t nGetSize(const STVMValueBody* /*body*/, int32_t* out) {
        *out = static_cast<int32_t>(sizeof(void*));
        return kVMValueOk;
    }

    static int32_t nGetAddress(STVMValueBody* body, void** out) {
        *out = body->abPayload;
        return kVMValueOk;
    }

    // The pointer, without a reference.
    static int32_t nGetPayload(const STVMValueBody* body, void* out) {
        const Object* object = pObject(body);
        std::memcpy(out, &object, sizeof(object));
        return kVMValueOk;
    }

    static constexpr STVMValueBehaviour Table() {
        STVMValueBehaviour table = MakeBehaviour();
        table.Clear = &Clear;
        table.CopyTo = &CopyTo;
        table.nGetSize = &nGetSize;
        table.nGetAddress = &nGetAddress;
        table.nGetPayload = &nGetPayload;
        table.Store = &Store;
        table.SetRaw = &DefaultSetRaw;  // the data pointer is the object
        RefuseTexts(table);
        return table;
    }
};

// ---- VM objects (160): a copy is a new VM object that takes the other's value ----

using Managed = HeldObject<ManagedObject>;

// The argument is another value's payload (or a conversion's result), handed to the
// object's slot 3.
int32_t ManagedStore(STVMValueBody* body, const void* argument) {
    IVMManagedObject* object = Managed::pObject(body);
    if (object == nullptr) return kVMValueNotAvailable;
    object->Assign(argument);
    return kVMValueOk;
}

void ManagedCopyTo(const STVMValueBody* body, STVMValueRecord* destination) {
    CopyInto(body, destination, body->abPayload);
}

// The pointer with a reference for the caller.
int32_t ManagedPayload(const STVMValueBody* body, void* out) {
    if (IVMManagedObject* object = Managed::pObject(body)) object->AddRef();
    return Managed::nGetPayload(body, out);
}

int32_t ManagedNoSize(const STVMValueBody* /*body*/, int32_t* out) {
    *out = 0;
    return kVMValueNotAvailable;
}

int32_t ManagedNoAddress(STVMValueBody* /*body*/, void** out) {
    *out = nullptr;
    return kVMValueNotAvailable;
}

int32_t ManagedNoData(const STVMValueBody* /*body*/, void* /*out*/) {
    return kVMValueNotAvailable;
}

constexpr STVMValueBehaviour MakeManagedTable() {
    STVMValueBehaviour table = Managed::Table();
    table.Store = &ManagedStore;
    table.CopyTo = &ManagedCopyTo;
    table.nGetPayload = &ManagedPayload;
    table.nGetDataSize = &ManagedNoSize;
    table.nGetDataAddress = &ManagedNoAddress;
    table.nGetData = &ManagedNoData;
    table.nGetContentSize = &ManagedNoSize;
    table.nGetContent = &ManagedNoData;
    return table;
}

constinit const STVMValueBehaviour gFrameworkObject = HeldObject<FrameworkObject>::Table();
constinit const STVMValueBehaviour gComObject = HeldObject<ComObject>::Table();
constinit const STVMValueBehaviour gInterfaceObject = HeldObject<InterfaceObject>::Table();
constinit const STVMValueBehaviour gManagedObject = MakeManagedTable();

}  // namespace

const STVMValueBehaviour* pObjectBehaviour(uint16_t type) {
    switch (type) {
        case kVMFrameworkObject:
        case kVMFrameworkObject50:
        case kVMFont:
            return &gFrameworkObject;
        case kVMComInterface:
            return &gComObject;
        case kVMObjectInterface:
        case kVMObject:
        case kVMObjectInterface135:
        case kVMObjectInterface136:
        case kVMObjectInterface141:
        case kVMObjectInterface142:
        case kVMObjectInterface143:
            return &gInterfaceObject;
        case kVMManagedObject:
            return &gManagedObject;
        default:
            return nullptr;
    }
}

// A value switched to 160 asks the VM's object manager for its object; before the services
// are linked there is none and the value holds null.
void InitObjectPayload(STVMValueBody* body, uint16_t type) {
    if (type != kVMManagedObject || gpVMObjectManager == nullptr) return;
    PutPointer(body, gpVMObjectManager->pNewObject(1));
}

}  // namespace qx::vm::values

/*
 * Pairs the descriptor types of one component with host-made id objects and runs the module's
 * creation, copy, initialisation and property functions through their records. Calls that take a
 * name resolve it with Find, while calls that take an object match its nGetTypeId() against the
 * ids handed out by Register, so until Register has run every lookup comes back empty. The table
 * points into the component's own type list, which must therefore stay in place and unchanged
 * until Unregister.
 */
#include "host/vm/language_types.h"

#include "vm/protocol/vm_context.h"

namespace qxhost {

int32_t VMTypeObject::bDerivesFrom(IVMTypeObject* type) {
    // The walk starts at the object itself, so a type derives from itself; a null argument matches
    // nothing and gives 0.
    for (const VMTypeObject* t = this; t != nullptr; t = t->base_) {
        if (t == type) return 1;
    }
    return 0;
}

ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept {
    if (this != &other) {
        // The old reference goes first; the self-check above keeps an object from being released
        // by its own assignment.
        Reset();
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

void ObjectRef::Reset() {
    // The field is cleared before Release runs, so a second Reset finds null and the reference is
    // given back once.
    if (IVMObject* object = std::exchange(object_, nullptr)) object->Release();
}

bool LanguageTypes::Register(const ComponentInfo& component, std::string* error) {
    // Ids of an earlier registration are withdrawn before their objects are destroyed.
    Unregister();
    for (const TypeInfo& type : component.types) {
        Registered entry{&type, std::make_unique<VMTypeObject>(type.name)};
        if (type.record != nullptr && type.record->pfnSetTypeId != nullptr) {
            // The raw pointer stays valid when the entry moves into the vector or the vector
            // grows, because the id object itself stays put on the heap.
            type.record->pfnSetTypeId(entry.id.get());
        }
        types_.push_back(std::move(entry));
    }
    if (types_.empty() && error != nullptr) *error = "the component has no types";
    return !types_.empty();
}

void LanguageTypes::Unregister() {
    for (Registered& entry : types_) {
        if (entry.info->record != nullptr && entry.info->record->pfnSetTypeId != nullptr) {
            entry.info->record->pfnSetTypeId(nullptr);
        }
    }
    types_.clear();
}

const TypeInfo* LanguageTypes::Find(const std::string& name) const {
    const std::string suffix = ":ZEP:" + name;
    for (const Registered& entry : types_) {
        const std::string& full = entry.info->name;
        // The size test keeps the unsigned subtraction from wrapping. With "A:ZEP:Image" (11
        // characters) and the suffix ":ZEP:Image" (10), the comparison starts at 1 and matches; a
        // bare "Image" is too short. The first match wins.
        if (full.size() >= suffix.size() &&
            full.compare(full.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return entry.info;
        }
    }
    return nullptr;
}

IVMTypeObject* LanguageTypes::TypeId(const std::string& name) const {
    const TypeInfo* info = Find(name);
    for (const Registered& entry : types_) {
        // An unknown name leaves info null, which equals no entry, so the result is null.
        if (entry.info == info) return entry.id.get();
    }
    return nullptr;
}

ObjectRef LanguageTypes::Create(const std::string& name, CallContext* owner) const {
    const TypeInfo* info = Find(name);
    // Only the first creation overload is considered, even when others have a stub.
    if (info == nullptr || info->creation.empty() || !info->creation.front().HasStub()) return {};
    CallContext own;
    CallContext& context = owner != nullptr ? *owner : own;
    return ObjectRef(info->creation.front().record->stub.pfnCreate(nullptr, context.Property(),
                                                                   nullptr, nullptr));
}

bool LanguageTypes::Copy(const std::string& name, IVMObject* destination, IVMObject* source) const {
    const TypeInfo* info = Find(name);
    if (info == nullptr || info->record == nullptr || info->record->pfnCopy == nullptr) {
        return false;
    }
    info->record->pfnCopy(destination, source);
    // True means that the function existed and was called; it carries no outcome of the copy.
    return true;
}

bool LanguageTypes::Reset(const std::string& name, IVMObject* object) const {
    const TypeInfo* info = Find(name);
    if (info == nullptr || info->record == nullptr || info->record->pfnInit == nullptr) {
        return false;
    }
    info->record->pfnInit(object, 0, 0);
    return true;
}

// The property among those of the object's type (known by its type id).
const STPropertyDesc* LanguageTypes::FindProperty(IVMObject* object, uint32_t propertyId) const {
    if (object == nullptr) return nullptr;
    IVMTypeObject* id = object->nGetTypeId();
    for (const Registered& entry : types_) {
        // Ids are compared by address, so an object whose type was not registered here has no
        // properties.
        if (entry.id.get() != id || entry.info->record == nullptr) continue;
        const STTypeDesc& type = *entry.info->record;
        for (uint32_t k = 0; k < type.nPropertyCount; ++k) {
            if (type.pProperties[k].nPropertyId == propertyId) return &type.pProperties[k];
        }
    }
    return nullptr;
}

IVMIndexed* LanguageTypes::ValuesByNumber(IVMObject* object) const {
    if (object == nullptr) return nullptr;
    IVMTypeObject* id = object->nGetTypeId();
    for (const Registered& entry : types_) {
        if (entry.id.get() != id || entry.info->record == nullptr) continue;
        const STTypeDesc& type = *entry.info->record;
        for (uint32_t k = 0; k < type.nMemberCount; ++k) {
            const STTypeMemberDesc& member = type.pMembers[k];
            // Only the low byte holds the type: 0x801F masks to 0x1F, which is 31. The first such
            // member with an interface function is used.
            if ((member.nType & 0xFF) != kVMValue || member.pfnInterface == nullptr) continue;
            return reinterpret_cast<IVMIndexed*>(
                member.pfnInterface(static_cast<CZEPObject*>(object->pGetObject())));
        }
    }
    return nullptr;
}

std::optional<VMResult> LanguageTypes::Get(IVMObject* object, uint32_t propertyId,
                                           CXError* error) const {
    const STPropertyDesc* property = FindProperty(object, propertyId);
    if (property == nullptr) return std::nullopt;
    // The plain getter wins when both are present.
    PFN_PropertyGet getter =
        property->pfnGet != nullptr ? property->pfnGet : property->pfnGetObject;
    if (getter == nullptr) return std::nullopt;
    CallContext context;
    getter(static_cast<CZEPObject*>(object->pGetObject()), context.Property(), error);
    std::vector<VMResult> results = context.TakeResults();
    // Exactly one result counts as an answer. With two, both are released here, since the caller
    // gets nothing through which to release them.
    if (results.size() != 1) {
        for (VMResult& result : results)
            ReleaseResult(result);
        return std::nullopt;
    }
    return results.front();
}

bool LanguageTypes::Set(IVMObject* object, uint32_t propertyId, void* value, CXError* error) const {
    const STPropertyDesc* property = FindProperty(object, propertyId);
    if (property == nullptr || property->pfnSet == nullptr) return false;
    CallContext context;
    // The setter takes an array of argument addresses; this local serves as its single element,
    // pointing at the value.
    void* argument = value;
    property->pfnSet(static_cast<CZEPObject*>(object->pGetObject()), &argument, context.Property(),
                     error);
    return true;
}

bool LanguageTypes::SetWord(IVMObject* object, uint32_t propertyId, int32_t value,
                            CXError* error) const {
    // The address is that of the parameter, so it is valid only during the call. The setter
    // receives no width, so the caller chooses between SetWord and SetReal by the property's type.
    return Set(object, propertyId, &value, error);
}

bool LanguageTypes::SetReal(IVMObject* object, uint32_t propertyId, double value,
                            CXError* error) const {
    return Set(object, propertyId, &value, error);
}

}  // namespace qxhost

/*
 * Answers the module's requests for named objects by running the factory registered under that
 * name, and keeps a list of the calls. Each request is recorded before its factory runs, so calls
 * made from inside a factory come later in the list. Registrations, calls and the slot-10 value
 * share one non-recursive mutex, which is released before a factory is run.
 */
#include "host/vm/services.h"

namespace qxhost {

namespace {

// A u16string must not be built from a null pointer, so null becomes the empty name and both look
// up the same key.
std::u16string NameOf(LPCWSTR name) {
    return name != nullptr ? std::u16string(name) : u"";
}

}  // namespace

void Services::Record(ServiceCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

IComposanteProxy* Services::pQueryComposanteProxy(int32_t proxyCode, int32_t composante,
                                                  LPCWSTR name, CXError* error) {
    ServiceCall call{6, {proxyCode, composante}, NameOf(name), error != nullptr};
    ProxyFactory factory;
    {
        std::lock_guard lock(mutex_);
        // The factory is copied, so it stays usable even if the name is registered again or
        // removed while it runs.
        if (auto it = proxies_.find(call.name); it != proxies_.end()) factory = it->second;
    }
    Record(call);
    // Outside the lock: a component may call back into the services while it is made.
    return factory ? factory(proxyCode, composante, error) : nullptr;
}

void* Services::pCreateComposanteObject(int32_t code, int32_t kind, int32_t a, int32_t b,
                                        LPCWSTR name, int32_t module, int32_t flags) {
    ServiceCall call{9, {code, kind, a, b, module, flags}, NameOf(name), false};
    ObjectFactory factory;
    {
        std::lock_guard lock(mutex_);
        if (auto it = objects_.find(call.name); it != objects_.end()) factory = it->second;
    }
    Record(call);
    return factory ? factory(call) : nullptr;
}

int32_t Services::nGetServiceValue(int32_t a, int32_t b) {
    // Record takes the mutex itself, so it has to finish before the lock below; the other order
    // would deadlock.
    Record({10, {a, b}, u"", false});
    std::lock_guard lock(mutex_);
    return serviceValue_;
}

void Services::RegisterProxy(std::u16string name, ProxyFactory factory) {
    std::lock_guard lock(mutex_);
    // A second registration under the same name replaces the first.
    proxies_[std::move(name)] = std::move(factory);
}

void Services::RegisterObject(std::u16string name, ObjectFactory factory) {
    std::lock_guard lock(mutex_);
    objects_[std::move(name)] = std::move(factory);
}

void Services::SetServiceValue(int32_t value) {
    std::lock_guard lock(mutex_);
    serviceValue_ = value;
}

void Services::UnregisterAll() {
    std::lock_guard lock(mutex_);
    proxies_.clear();
    objects_.clear();
    serviceValue_ = 0;
}

std::vector<ServiceCall> Services::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void Services::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace qxhost

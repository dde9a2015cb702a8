// The VM's services object: objects of other runtime components, by name. Every call is
// recorded; names nobody registered answer null.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vm/protocol/vm_services.h"

namespace qxhost {

// One call on the services object, with its arguments in the order of the call.
struct ServiceCall {
    int32_t slot = 0;              // 6, 9 or 10
    std::vector<int32_t> numbers;  // slot 6: proxy code, component; slot 9: code, kind, a, b,
                                   // module, flags; slot 10: a, b
    std::u16string name;           // slots 6 and 9 (empty for a null name)
    bool hasErrorObject = false;   // slot 6: an error object was passed
    bool operator==(const ServiceCall&) const = default;
};

class Services final : public IVMServices {
public:
    // Makes the proxy a slot-6 query of that name answers, with one reference for the caller.
    using ProxyFactory =
        std::function<IComposanteProxy*(int32_t proxyCode, int32_t composante, CXError* error)>;
    // Makes the object a slot-9 request of that name answers.
    using ObjectFactory = std::function<void*(const ServiceCall& call)>;

    IComposanteProxy* pQueryComposanteProxy(int32_t proxyCode, int32_t composante, LPCWSTR name,
                                            CXError* error) override;
    void* pCreateComposanteObject(int32_t code, int32_t kind, int32_t a, int32_t b, LPCWSTR name,
                                  int32_t module, int32_t flags) override;
    int32_t nGetServiceValue(int32_t a, int32_t b) override;

    void RegisterProxy(std::u16string name, ProxyFactory factory);
    void RegisterObject(std::u16string name, ObjectFactory factory);
    // The answer of slot 10 (0 unless set).
    void SetServiceValue(int32_t value);
    // Forgets every registration and the slot-10 value.
    void UnregisterAll();

    std::vector<ServiceCall> Calls() const;
    void ClearCalls();

private:
    void Record(ServiceCall call);

    mutable std::mutex mutex_;
    std::vector<ServiceCall> calls_;
    std::map<std::u16string, ProxyFactory> proxies_;
    std::map<std::u16string, ObjectFactory> objects_;
    int32_t serviceValue_ = 0;
};

}  // namespace qxhost

/*
 * Wraps FetchHttp as a reference-counted proxy for the VM's services. Registration stores a
 * factory; bRequest then fetches and keeps the body, and bGetContent hands it out, so the request
 * must come first.
 */
#include "host/components/http_component.h"

#include <atomic>
#include <optional>
#include <vector>

#include "host/vm/vm_value_record.h"
#include "platform/fonts/text_utf.h"
#include "vm/protocol/http_component.h"

namespace qxhost {

namespace {

class HttpProxy final : public IHttpProxy {
public:
    explicit HttpProxy(const HttpLimits& limits) : limits_(limits) {}

    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return kHttpComposante; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }

    int32_t bRequest(LPCWSTR url, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                     intptr_t) override {
        // Dropped before anything can fail, so a failed request never leaves an earlier body for
        // bGetContent.
        body_.reset();
        if (url == nullptr) return 0;
        body_ = FetchHttp(qx::fonts::Utf16ToUtf8(url), limits_);
        // Tests for a body, not its length: an empty 2xx body still answers 1.
        return body_ ? 1 : 0;
    }

    int32_t bGetContent(STVMValueRecord* out, int32_t) override {
        if (out == nullptr || !body_) return 0;
        return SetBufferValue(out, *body_) ? 1 : 0;
    }

private:
    ~HttpProxy() = default;

    HttpLimits limits_;
    std::optional<std::vector<uint8_t>> body_;
    std::atomic<int32_t> refs_{1};
};

}  // namespace

IComposanteProxy* NewHttpProxy(const HttpLimits& limits) {
    return new HttpProxy(limits);
}

void RegisterHttpComponent(Services& services, const HttpLimits& limits) {
    // The limits are captured by value because the factory outlives this call, and the reference
    // may be to a temporary default argument.
    services.RegisterProxy(kHttpName,
                           [limits](int32_t, int32_t, CXError*) { return NewHttpProxy(limits); });
}

}  // namespace qxhost

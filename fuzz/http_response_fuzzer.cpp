// The HTTP component's response reader over arbitrary bytes, both before and after the peer
// closes, with a small body cap so that the size checks are reached.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/components/http_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qxhost::HttpResponse response;
    for (bool closed : {false, true}) {
        if (qxhost::ParseHttpResponse(bytes, closed, 4096, &response) ==
                qxhost::HttpParse::kComplete &&
            response.body.size() > 4096)
            __builtin_trap();
    }
    return 0;
}

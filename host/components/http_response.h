// Reading an HTTP/1.x response as it arrives from the network: the status line, the few
// headers a download needs, and the body framed by Content-Length, chunked transfer coding
// or the end of the connection. Nothing here touches a socket, so the fuzz target can drive
// it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxhost {

inline constexpr size_t kHttpMaxHeadBytes = 64 * 1024;

struct HttpResponse {
    int status = 0;
    std::string location;  // the Location header, as sent
    std::vector<uint8_t> body;
};

enum class HttpParse {
    kComplete,
    kIncomplete,  // more bytes are needed (or, when the peer closed, the response is cut)
    kMalformed,
    kTooLarge,  // the head exceeds kHttpMaxHeadBytes or the body exceeds the cap
};

// Reads the response in `data`. With `closed` the peer has ended the connection, so a body
// without framing ends there and a framed body that is cut short is malformed. Without it, a
// response whose end only the close can tell (no length, or chunked) is incomplete.
HttpParse ParseHttpResponse(std::string_view data, bool closed, size_t maxBody, HttpResponse* out);

}  // namespace qxhost

// The "http://" URLs the HTTP component fetches: host, port and the request target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qxhost {

struct HttpUrl {
    std::string host;    // a name, a dotted address or a bracketed IPv6 address without brackets
    std::string port;    // decimal, "80" by default
    std::string target;  // path and query, percent-encoded where needed; "/" at least
};

// Only "http://" (any case) with a host; no user information. Controls, spaces and DEL
// anywhere refuse the URL, so that nothing in it can add to the request's lines. Bytes above
// 0x7F are percent-encoded; the fragment is dropped.
std::optional<HttpUrl> ParseHttpUrl(std::string_view url);

}  // namespace qxhost

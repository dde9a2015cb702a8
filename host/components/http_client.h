// A small blocking HTTP/1.0 client over plain sockets for the HTTP component: GET only,
// "http://" only, with connect and read time-outs, a cap on the body and redirects followed
// only to other "http://" URLs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qxhost {

struct HttpLimits {
    int connectTimeoutMs = 5000;
    int readTimeoutMs = 10000;  // for each wait on the socket, and for the whole response x 4
    size_t maxBodyBytes = 32 * 1024 * 1024;
    int maxRedirects = 5;
};

// The body of a 2xx response, or nullopt: a refused URL, a failed connection, a time-out, a
// malformed or oversized response, another status, or a redirect that leaves "http://".
std::optional<std::vector<uint8_t>> FetchHttp(std::string_view url, const HttpLimits& limits);

}  // namespace qxhost

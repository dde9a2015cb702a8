/*
 * Cuts a URL into the host and port to connect to and the target to request, reading it from left
 * to right through views and copying only what goes into the result. The scheme and the bytes are
 * checked first, then the authority is cut off and split, and what follows it becomes the target.
 * The first check that fails returns an empty optional.
 */
#include "host/components/http_url.h"

#include <cctype>

namespace qxhost {

std::optional<HttpUrl> ParseHttpUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size()) return std::nullopt;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
    }
    url.remove_prefix(kScheme.size());
    const size_t authorityEnd = url.find_first_of("/?#");
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest = authorityEnd == std::string_view::npos ? "" : url.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    HttpUrl out;
    std::string_view port;
    // Colons inside the brackets belong to the address, so the port is looked for only after "]":
    // "[::1]:8080" gives host "::1" and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        out.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const size_t colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (out.host.empty()) return std::nullopt;
    // An authority that ends in a bare colon, such as "host:", also lands here and gets the
    // default.
    if (port.empty()) {
        out.port = "80";
    } else {
        unsigned value = 0;
        for (char c : port) {
            // Testing the value before it is multiplied keeps it from overflowing however many
            // digits follow; "65536" passes the loop and is refused after it.
            if (c < '0' || c > '9' || value > 65535) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return std::nullopt;
        // Writing the number back drops leading zeros: "0080" becomes "80".
        out.port = std::to_string(value);
    }

    rest = rest.substr(0, rest.find('#'));
    if (rest.empty() || rest.front() != '/') out.target = "/";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0xC3 becomes "%C3". A "%" already in the URL is copied as it is, so existing
        // escapes are not encoded twice.
        if (byte >= 0x80) {
            out.target += '%';
            out.target += kHex[byte >> 4];
            out.target += kHex[byte & 15];
        } else {
            out.target += c;
        }
    }
    return out;
}

}  // namespace qxhost

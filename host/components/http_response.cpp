#include "host/components/http_response.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace qxhost {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Splits off the next line (ending in LF, an optional CR before it dropped); nullopt when
// no line end is in the text yet.
std::optional<std::string_view> NextLine(std::string_view* text) {
    const size_t end = text->find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text->substr(0, end);
    text->remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Digits only, in the given base; nullopt on anything else or past `limit`.
std::optional<uint64_t> ReadUnsigned(std::string_view text, int base, uint64_t limit) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return value;
}

bool ReadStatusLine(std::string_view line, int* status) {
    // "HTTP/1.x 200 reason"; the reason may be empty or missing.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ') return false;
    if (line[7] != '0' && line[7] != '1') return false;
    const auto code = ReadUnsigned(line.substr(9, 3), 10, 999);
    if (!code || *code < 100 || (line.size() > 12 && line[12] != ' ')) return false;
    *status = static_cast<int>(*code);
    return true;
}

// The body of a chunked message; kIncomplete when the last chunk has not arrived.
HttpParse ReadChunked(std::string_view data, size_t maxBody, std::vector<uint8_t>* body) {
    body->clear();
    for (;;) {
        const auto sizeLine = NextLine(&data);
        if (!sizeLine) return HttpParse::kIncomplete;
        std::string_view digits = sizeLine->substr(0, sizeLine->find(';'));
        const auto size = ReadUnsigned(Trim(digits), 16, UINT64_MAX);
        if (!size) return HttpParse::kMalformed;
        if (*size > maxBody - body->size()) return HttpParse::kTooLarge;
        if (*size == 0) {
            // Trailers up to the empty line are read and ignored.
            for (;;) {
                const auto trailer = NextLine(&data);
                if (!trailer) return HttpParse::kIncomplete;
                if (trailer->empty()) return HttpParse::kComplete;
            }
        }
        if (data.size() < *size) return HttpParse::kIncomplete;
        body->insert(body->end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(*size));
        data.remove_prefix(static_cast<size_t>(*size));
        const auto end = NextLine(&data);
        if (!end) return HttpParse::kIncomplete;
        if (!end->empty()) return HttpParse::kMalformed;
    }
}

}  // namespace

HttpParse ParseHttpResponse(std::string_view data, bool closed, size_t maxBody, HttpResponse* out) {
    *out = HttpResponse{};
    const auto cut = [closed] { return closed ? HttpParse::kMalformed : HttpParse::kIncomplete; };

    std::string_view rest = data;
    const auto statusLine = NextLine(&rest);
    if (!statusLine) return data.size() > kHttpMaxHeadBytes ? HttpParse::kTooLarge : cut();
    if (!ReadStatusLine(*statusLine, &out->status)) return HttpParse::kMalformed;

    std::optional<uint64_t> length;
    bool chunked = false;
    for (;;) {
        const auto line = NextLine(&rest);
        if (data.size() - rest.size() > kHttpMaxHeadBytes ||
            (!line && data.size() > kHttpMaxHeadBytes))
            return HttpParse::kTooLarge;
        if (!line) return cut();
        if (line->empty()) break;
        const size_t colon = line->find(':');
        // Folded continuation lines and lines without a name are refused, as RFC 9112 allows.
        if (colon == std::string_view::npos || colon == 0 || line->front() == ' ' ||
            line->front() == '\t')
            return HttpParse::kMalformed;
        const std::string_view name = line->substr(0, colon);
        if (name.back() == ' ' || name.back() == '\t') return HttpParse::kMalformed;
        const std::string_view value = Trim(line->substr(colon + 1));
        if (EqualsNoCase(name, "content-length")) {
            const auto parsed = ReadUnsigned(value, 10, UINT64_MAX);
            // Two different lengths leave the framing ambiguous.
            if (!parsed || (length && *length != *parsed)) return HttpParse::kMalformed;
            length = parsed;
        } else if (EqualsNoCase(name, "transfer-encoding")) {
            // Only chunked is understood, and it must be the final coding.
            const size_t comma = value.rfind(',');
            const std::string_view last =
                Trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
            if (!EqualsNoCase(last, "chunked")) return HttpParse::kMalformed;
            chunked = true;
        } else if (EqualsNoCase(name, "location")) {
            out->location = std::string(value);
        }
    }

    // A response to a request that can have no body ends with its head.
    if (out->status < 200 || out->status == 204 || out->status == 304) return HttpParse::kComplete;
    if (chunked) {
        // Chunked framing takes precedence over a length. Read once the peer closed, so that
        // a large body is walked once and not after every read.
        if (!closed) return HttpParse::kIncomplete;
        const HttpParse result = ReadChunked(rest, maxBody, &out->body);
        return result == HttpParse::kIncomplete ? HttpParse::kMalformed : result;
    }
    if (length) {
        if (*length > maxBody) return HttpParse::kTooLarge;
        if (rest.size() < *length) return cut();
        out->body.assign(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(*length));
        return HttpParse::kComplete;
    }
    if (rest.size() > maxBody) return HttpParse::kTooLarge;
    if (!closed) return HttpParse::kIncomplete;
    out->body.assign(rest.begin(), rest.end());
    return HttpParse::kComplete;
}

}  // namespace qxhost

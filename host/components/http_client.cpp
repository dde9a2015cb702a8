/*
 * Fetches a URL with one fresh connection per hop, following redirects in a loop. FetchHttp parses
 * the URL and passes it to Exchange, which connects, sends the request and hands the growing reply
 * to ParseHttpResponse until that accepts or refuses it. The sockets are non-blocking, so the
 * waiting on them happens in WaitFor, under both a per-wait time-out and a deadline. Failures come
 * back as nullopt without a reason.
 */
#include "host/components/http_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "host/components/http_response.h"
#include "host/components/http_url.h"

namespace qxhost {

namespace {

using Clock = std::chrono::steady_clock;

// Sole owner of a descriptor, closed at scope end; a copy would close the same number twice,
// perhaps after it was reused.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    // Leaves -1 behind, so the destructor no longer closes what the caller now owns.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// Waits for the events until the time-out or the deadline, whichever comes first.
bool WaitFor(int fd, short events, int timeoutMs, Clock::time_point deadline) {
    for (;;) {
        // Recomputed on each pass, so waits restarted after a signal cannot move the deadline.
        // With 300 ms left and a time-out of 10000, poll gets 300.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Also keeps a negative value from poll, which would take it as no time-out at all.
        if (left <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left < timeoutMs ? left : timeoutMs));
        // Error and hang-up conditions count as ready too; the caller's next socket call reports
        // them.
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Tries the resolved addresses in order and returns the first connected descriptor, which the
// caller must close, or -1. Each address gets the full connect time-out, so three silent ones at
// 5000 ms take about 15 seconds.
int Connect(const HttpUrl& url, const HttpLimits& limits) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    if (getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &raw) != 0) return -1;
    std::unique_ptr<addrinfo, AddressListDeleter> list(raw);
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        const int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        Socket guard(fd);
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) continue;
            const auto deadline = Clock::now() + std::chrono::milliseconds(limits.connectTimeoutMs);
            if (!WaitFor(fd, POLLOUT, limits.connectTimeoutMs, deadline)) continue;
            int error = 0;
            socklen_t size = sizeof error;
            // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) continue;
        }
        return guard.Release();
    }
    return -1;
}

bool SendAll(int fd, std::string_view data, const HttpLimits& limits, Clock::time_point deadline) {
    while (!data.empty()) {
        // Without MSG_NOSIGNAL, a peer that has closed the connection could end the process with
        // SIGPIPE. A short send is normal, and the loop goes on with the rest.
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, limits.readTimeoutMs, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// One request and its response, read until the response is complete or the peer closes.
std::optional<HttpResponse> Exchange(const HttpUrl& url, const HttpLimits& limits) {
    const int fd = Connect(url, limits);
    if (fd < 0) return std::nullopt;
    Socket socket(fd);
    // A whole-response deadline as well, so that a peer trickling bytes cannot hold the
    // caller for ever.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits.readTimeoutMs) * 4;
    // A colon in the host marks an IPv6 literal, which needs brackets to keep its colons apart
    // from the port's: "::1" with port 8080 gives "[::1]:8080".
    const bool ipv6 = url.host.find(':') != std::string::npos;
    std::string host = ipv6 ? "[" + url.host + "]" : url.host;
    if (url.port != "80") host += ":" + url.port;
    const std::string request = "GET " + url.target + " HTTP/1.0\r\nHost: " + host +
                                "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    if (!SendAll(fd, request, limits, deadline)) return std::nullopt;

    // Chunk sizes and line ends add to the body; past this the response is too large anyway.
    const size_t rawCap = kHttpMaxHeadBytes + limits.maxBodyBytes + limits.maxBodyBytes / 2 + 4096;
    std::string data;
    HttpResponse response;
    char buffer[64 * 1024];
    for (;;) {
        if (!WaitFor(fd, POLLIN, limits.readTimeoutMs, deadline)) return std::nullopt;
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got < 0) return std::nullopt;
        const bool closed = got == 0;
        data.append(buffer, static_cast<size_t>(got));
        if (data.size() > rawCap) return std::nullopt;
        // The parser starts again from the first byte each time, so data must keep all that has
        // arrived. The closed flag matters because chunked bodies and bodies without a length
        // complete only once the peer has closed.
        switch (ParseHttpResponse(data, closed, limits.maxBodyBytes, &response)) {
            case HttpParse::kComplete:
                return response;
            case HttpParse::kIncomplete:
                if (closed) return std::nullopt;
                break;
            case HttpParse::kMalformed:
            case HttpParse::kTooLarge:
                return std::nullopt;
        }
    }
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

std::optional<std::vector<uint8_t>> FetchHttp(std::string_view text, const HttpLimits& limits) {
    auto url = ParseHttpUrl(text);
    for (int redirects = 0; url; ++redirects) {
        auto response = Exchange(*url, limits);
        if (!response) return std::nullopt;
        if (response->status >= 200 && response->status < 300) return std::move(response->body);
        // The first request is not counted: a limit of 5 allows six exchanges, and a redirect in
        // the sixth reply ends the fetch.
        if (!IsRedirect(response->status) || redirects >= limits.maxRedirects) return std::nullopt;
        const std::string& location = response->location;
        if (location.size() > 1 && location[0] == '/' && location[1] != '/') {
            // A path on the same server.
            HttpUrl next = *url;
            // The host "x" only makes the path parseable as a URL; just the target is taken, so
            // the current host and port stay.
            auto parsed = ParseHttpUrl("http://x" + location);
            if (!parsed) return std::nullopt;
            next.target = parsed->target;
            url = next;
        } else {
            // Another "http://" URL; any other scheme or form is refused by the parser.
            url = ParseHttpUrl(location);
        }
    }
    return std::nullopt;
}

}  // namespace qxhost

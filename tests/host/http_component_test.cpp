#include "host/components/http_component.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/components/http_response.h"
#include "host/components/http_url.h"
#include "host/vm/vm_value_record.h"
#include "platform/fonts/text_utf.h"
#include "tests/support/loopback_http_server.h"
#include "vm/protocol/http_component.h"

namespace {

using qxhost::HttpParse;
using qxtest::LoopbackHttpServer;

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct ProxyRef {
    explicit ProxyRef(IComposanteProxy* p) : proxy(static_cast<IHttpProxy*>(p)) {}
    ~ProxyRef() { proxy->Release(); }
    IHttpProxy* proxy;
};

// Requests the URL through a proxy and answers the body it hands over, or "<failed>".
std::string Download(const std::string& url, const qxhost::HttpLimits& limits = {}) {
    ProxyRef ref(qxhost::NewHttpProxy(limits));
    const std::u16string wide = qx::fonts::Utf8ToUtf16(url);
    if (!ref.proxy->bRequest(reinterpret_cast<LPCWSTR>(wide.c_str()), 0, 0, 0, 0, 0, 0))
        return "<failed>";
    qxhost::VMValue value;
    if (!ref.proxy->bGetContent(value.Record(), 2)) return "<no content>";
    const qxhost::ValueReading reading = qxhost::ReadValueRecord(value.Record());
    EXPECT_EQ(reading.type, 28);
    return std::string(reading.bytes.begin(), reading.bytes.end());
}

TEST(HttpComponent, DownloadsBodiesIntoVmBuffers) {
    const std::string binary("\x89PNG\0\r\n\x1a", 8);
    LoopbackHttpServer server([&](const std::string& target) -> LoopbackHttpServer::Reply {
        if (target == "/length") return {Ok(binary)};
        if (target == "/chunked")
            return {
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                "4;ext=1\r\nabcd\r\n2\r\nef\r\n0\r\nX-Trailer: 1\r\n\r\n"};
        if (target == "/close") return {"HTTP/1.0 200 OK\r\n\r\nuntil the end"};
        if (target == "/empty") return {Ok("")};
        if (target == "/query?a=1&b=%C3%A9") return {Ok("query")};
        if (target == "/missing") return {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"};
        if (target == "/cut") return {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"};
        if (target == "/garbage") return {"SSH-2.0-Something\r\n\r\n"};
        return {"HTTP/1.1 500 Error\r\n\r\n"};
    });
    ASSERT_NE(server.Port(), 0);
    const struct {
        std::string target;
        std::string body;
    } cases[] = {
        {"/length", binary},
        {"/chunked", "abcdef"},
        {"/close", "until the end"},
        {"/empty", ""},
        {"/query?a=1&b=\xC3\xA9#fragment", "query"},  // non-ASCII percent-encoded, no fragment
        {"/missing", "<failed>"},
        {"/cut", "<failed>"},
        {"/garbage", "<failed>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Download(server.Url(c.target)), c.body) << c.target;

    const std::string head = server.Requests().front();
    EXPECT_EQ(head.rfind("GET /length HTTP/1.0\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos);
}

TEST(HttpComponent, FollowsRedirectsOnlyToHttp) {
    LoopbackHttpServer server([](const std::string& target) -> LoopbackHttpServer::Reply {
        auto to = [](const std::string& where) {
            return LoopbackHttpServer::Reply{"HTTP/1.1 302 Found\r\nLocation: " + where +
                                             "\r\nContent-Length: 0\r\n\r\n"};
        };
        if (target == "/final") return {Ok("final")};
        if (target == "/path") return to("/final");
        if (target == "/https") return to("https://127.0.0.1/final");
        if (target == "/file") return to("file:///etc/passwd");
        if (target == "/scheme-relative") return to("//127.0.0.1/final");
        if (target == "/loop") return to("/loop");
        return to("");
    });
    const std::string absolute = server.Url("/final");
    EXPECT_EQ(Download(server.Url("/path")), "final");
    EXPECT_EQ(Download(server.Url("/https")), "<failed>");
    EXPECT_EQ(Download(server.Url("/file")), "<failed>");
    EXPECT_EQ(Download(server.Url("/scheme-relative")), "<failed>");
    EXPECT_EQ(Download(server.Url("/empty-location")), "<failed>");
    const size_t before = server.Requests().size();
    EXPECT_EQ(Download(server.Url("/loop")), "<failed>");
    EXPECT_EQ(server.Requests().size() - before, 6u);  // the first request and five redirects
}

TEST(HttpComponent, CapsTheBodyAndTimesOut) {
    LoopbackHttpServer server([](const std::string& target) -> LoopbackHttpServer::Reply {
        if (target == "/big") return {Ok(std::string(2000, 'x'))};
        if (target == "/big-unframed") return {"HTTP/1.0 200 OK\r\n\r\n" + std::string(2000, 'x')};
        if (target == "/big-chunk")
            return {
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                "fffffffffffffff\r\n"};
        if (target == "/silent") return {"", true};
        return {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", true};  // then silence
    });
    qxhost::HttpLimits limits;
    limits.maxBodyBytes = 1000;
    limits.readTimeoutMs = 200;
    EXPECT_EQ(Download(server.Url("/big"), limits), "<failed>");
    EXPECT_EQ(Download(server.Url("/big-unframed"), limits), "<failed>");
    EXPECT_EQ(Download(server.Url("/big-chunk"), limits), "<failed>");
    limits.maxBodyBytes = 2000;
    EXPECT_EQ(Download(server.Url("/big"), limits).size(), 2000u);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(server.Url("/silent"), limits), "<failed>");
    EXPECT_EQ(Download(server.Url("/partial"), limits), "<failed>");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HttpComponent, RefusesUrlsItMustNotFetch) {
    // None of these reach a socket: the loopback server would record them.
    LoopbackHttpServer server(
        [](const std::string&) -> LoopbackHttpServer::Reply { return {Ok("reached")}; });
    const std::string port = std::to_string(server.Port());
    for (const std::string& url : std::vector<std::string>{
             "https://127.0.0.1:" + port + "/",
             "file:///etc/passwd",
             "ftp://127.0.0.1:" + port + "/",
             "http://",
             "http://:" + port + "/",
             "http://user:secret@127.0.0.1:" + port + "/",
             "http://127.0.0.1:" + port + "/a b",
             "http://127.0.0.1:" + port + "/a\r\nX-Injected: 1",
             "http://127.0.0.1:99999/",
             "http://127.0.0.1:0/",
             "http://[::1/",
         })
        EXPECT_EQ(Download(url), "<failed>") << url;
    EXPECT_TRUE(server.Requests().empty());
    // A closed port fails at once.
    EXPECT_EQ(Download("http://127.0.0.1:1/"), "<failed>");
    // The scheme in any case; the default target is "/".
    EXPECT_EQ(Download("HTTP://127.0.0.1:" + port), "reached");
    EXPECT_EQ(server.Requests().front().rfind("GET / HTTP/1.0", 0), 0u);

    const auto url = qxhost::ParseHttpUrl("http://[::1]:8080?q");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, "::1");
    EXPECT_EQ(url->port, "8080");
    EXPECT_EQ(url->target, "/?q");
}

TEST(HttpComponent, IsAProxyOfTheServices) {
    qxhost::Services services;
    qxhost::RegisterHttpComponent(services);
    IComposanteProxy* proxy =
        services.pQueryComposanteProxy(kHttpProxy, kHttpComposante, kHttpName, nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->nGetComposante(), kHttpComposante);
    // Nothing requested yet: no content, and the value is left as it was.
    qxhost::VMValue value;
    EXPECT_EQ(static_cast<IHttpProxy*>(proxy)->bGetContent(value.Record(), 2), 0);
    EXPECT_EQ(static_cast<IHttpProxy*>(proxy)->bRequest(nullptr, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(value.Type(), 0);
    proxy->Release();
}

TEST(HttpResponseParser, FramesAndRefusesResponses) {
    const struct {
        std::string data;
        bool closed;
        HttpParse result;
        int status;
        std::string body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcd", false, HttpParse::kComplete, 200,
         "ab"},
        {"HTTP/1.1 200 OK\nContent-Length: 2\n\nab", false, HttpParse::kComplete, 200, "ab"},
        {"HTTP/1.1 200\r\n\r\nbody", true, HttpParse::kComplete, 200, "body"},
        {"HTTP/1.1 200\r\n\r\nbody", false, HttpParse::kIncomplete, 200, ""},
        {"HTTP/1.1 204 No Content\r\n\r\n", false, HttpParse::kComplete, 204, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", false, HttpParse::kIncomplete, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", true, HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Len", true, HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", true,
         HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", true, HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", true,
         HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 101\r\n\r\n", true, HttpParse::kTooLarge, 200, ""},
        {"HTTP/1.1 200 OK\r\n folded: x\r\n\r\n", true, HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", true, HttpParse::kMalformed, 200,
         ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\nContent-Length: 1\r\n\r\n"
         "1\r\nz\r\n0\r\n\r\n",
         true, HttpParse::kComplete, 200, "z"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n", true,
         HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nzz\r\n0\r\n\r\n", true,
         HttpParse::kMalformed, 200, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n65\r\n", true, HttpParse::kTooLarge,
         200, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n", true,
         HttpParse::kMalformed, 200, ""},
        {"HTTP/2 200 OK\r\n\r\n", true, HttpParse::kMalformed, 0, ""},
        {"HTTP/1.1 20 OK\r\n\r\n", true, HttpParse::kMalformed, 0, ""},
        {"HTTP/1.1 2000 OK\r\n\r\n", true, HttpParse::kMalformed, 0, ""},
        {"", true, HttpParse::kMalformed, 0, ""},
        {"HTTP/1.1 200 OK\r\n" + std::string(70000, 'a'), false, HttpParse::kTooLarge, 200, ""},
        {std::string(70000, 'a'), false, HttpParse::kTooLarge, 0, ""},
    };
    for (const auto& c : cases) {
        qxhost::HttpResponse response;
        EXPECT_EQ(ParseHttpResponse(c.data, c.closed, 100, &response), c.result)
            << c.data.substr(0, 80);
        if (c.result != HttpParse::kComplete) continue;
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), c.body);
    }
}

}  // namespace

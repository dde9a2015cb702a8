// A one-thread HTTP server on 127.0.0.1 for tests: each connection reads the request head
// and answers what the handler returns for the request target (raw bytes, head included).
// Nothing but the loopback interface is ever used.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxtest {

// Connections are served one after another on thread_. The handler runs on that thread as well, so
// anything it shares with the test needs its own protection. stop_ is atomic and requests_ is
// guarded by mutex_, since the test's thread touches both.
class LoopbackHttpServer {
public:
    // The answer to one request; `stall` keeps the connection open silently afterwards
    // until the server stops (for time-out tests).
    struct Reply {
        std::string bytes;
        bool stall = false;
    };
    using Handler = std::function<Reply(const std::string& target)>;

    // Port 0 in the zeroed address lets the system choose a free port, which getsockname reads
    // back. If any step fails, the constructor returns with port_ still 0 and no thread, so
    // callers can check Port().
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, once the listener is ready and port_ is set.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        // Serve uses the listener until it leaves its loop, so the join has to come before the
        // close.
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    // The thread holds this object's address, so a copy could not take over the running server.
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(port_) + target;
    }
    // The request heads received so far.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    bool Readable(int fd, int ms) const {
        pollfd entry{fd, POLLIN, 0};
        // poll also reports a hang-up or an error as a positive count; the accept or recv that
        // follows then deals with it.
        return poll(&entry, 1, ms) > 0;
    }

    void Serve() {
        std::vector<int> stalled;
        while (!stop_) {
            // The short wait bounds how long an idle server takes to notice stop_.
            if (!Readable(listener_, 20)) continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string head;
            char buffer[4096];
            // The whole head is searched each time, so a blank line split across two reads is
            // still found. The 2000 ms limit applies to each wait, not to the whole request.
            while (head.find("\r\n\r\n") == std::string::npos && Readable(client, 2000)) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                head.append(buffer, static_cast<size_t>(got));
            }
            {
                std::lock_guard lock(mutex_);
                // Recorded before the handler runs and before anything is sent, so a client that
                // has its answer will also find its request in Requests(). A head cut short is
                // recorded too.
                requests_.push_back(head);
            }
            // The target lies between the first two spaces: for "GET /a HTTP/1.1" start is 4, the
            // next space is at 6 and the target is "/a".
            const size_t start = head.find(' ') + 1;
            const std::string target = head.substr(start, head.find(' ', start) - start);
            const Reply reply = handler_(target);
            size_t sent = 0;
            // send may take only part of the data, so the loop goes on from what was accepted.
            // MSG_NOSIGNAL turns a vanished client into an error return where SIGPIPE would end
            // the process.
            while (sent < reply.bytes.size()) {
                const ssize_t n = send(client, reply.bytes.data() + sent, reply.bytes.size() - sent,
                                       MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Closing tells the client that the answer is complete. A stalled connection is kept
            // aside and closed only after the loop ends.
            if (reply.stall)
                stalled.push_back(client);
            else
                close(client);
        }
        for (int fd : stalled)
            close(fd);
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace qxtest

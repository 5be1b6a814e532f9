#pragma once

// A plain TCP connection to a local server, for sending HTTP the way a broken or hostile client
// would: partial heads, endless bodies, a byte at a time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

namespace service::testing {

class RawConnection {
public:
    /// Connects to 127.0.0.1:`port`, from `from` (any address of the loopback network).
    explicit RawConnection(int port, const char* from = nullptr) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            return;
        }
        if (from != nullptr) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                Close();
                return;
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Close();
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~RawConnection() { Close(); }

    bool Connected() const { return fd_ >= 0; }

    /// False once the server has closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty() && fd_ >= 0) {
            ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return fd_ >= 0;
    }

    /// Whatever arrives within `timeout` (empty when nothing did); `closed` tells whether the
    /// server ended the connection.
    std::string Receive(std::chrono::milliseconds timeout, bool* closed = nullptr) {
        std::string got;
        bool ended = false;
        auto until = std::chrono::steady_clock::now() + timeout;
        while (fd_ >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char buffer[16384];
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ended = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
            if (CompleteResponse(got)) {
                break;
            }
        }
        if (closed != nullptr) {
            *closed = ended;
        }
        return got;
    }

    /// True when the server closes the connection within `timeout`, after reading whatever it sent.
    bool ClosedWithin(std::chrono::milliseconds timeout, std::string* received = nullptr) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            bool closed = false;
            std::string got = Receive(std::chrono::milliseconds(100), &closed);
            if (received != nullptr) {
                *received += got;
            }
            if (closed) {
                return true;
            }
        }
        return false;
    }

    /// The status code of the response that starts `text`, or 0.
    static int Status(const std::string& text) {
        if (text.rfind("HTTP/1.1 ", 0) != 0 || text.size() < 12) {
            return 0;
        }
        return std::stoi(text.substr(9, 3));
    }

    void Close() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    /// Lets this process open as many sockets as the system allows it.
    static void RaiseDescriptorLimit() {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
    }

private:
    /// A whole response: its head and as much body as its Content-Length says.
    static bool CompleteResponse(const std::string& text) {
        size_t end = text.find("\r\n\r\n");
        if (end == std::string::npos) {
            return false;
        }
        size_t at = text.find("Content-Length: ");
        if (at == std::string::npos || at > end) {
            return true;
        }
        size_t length = std::stoul(text.substr(at + 16));
        return text.size() >= end + 4 + length;
    }

    int fd_ = -1;
};

}  // namespace service::testing

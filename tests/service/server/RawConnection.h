#pragma once

// A connection to a local server, for sending HTTP the way a broken or hostile client would:
// partial heads, endless bodies, a byte at a time. In the TLS run it speaks TLS (trusting the
// test authority), so every abuse reaches the server through its TLS layer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/service/TlsTestMode.h"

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
            return;
        }
        if (TlsTestMode::On() && !StartTls()) {
            Close();
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept : fd_(other.fd_), tls_(other.tls_) {
        other.fd_ = -1;
        other.tls_ = nullptr;
    }
    ~RawConnection() { Close(); }

    bool Connected() const { return fd_ >= 0; }

    /// False once the server has closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty() && fd_ >= 0) {
            ssize_t sent = 0;
            if (tls_ != nullptr) {
                int wrote = SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size()));
                if (wrote <= 0) {
                    int error = SSL_get_error(tls_, wrote);
                    if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) {
                        return false;
                    }
                    pollfd p{fd_, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
                    poll(&p, 1, 1000);
                    continue;
                }
                sent = wrote;
            } else {
                sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            }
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
            bool buffered = tls_ != nullptr && SSL_pending(tls_) > 0;
            if (!buffered && (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)) {
                break;
            }
            char buffer[16384];
            ssize_t n = 0;
            if (tls_ != nullptr) {
                int got = SSL_read(tls_, buffer, sizeof buffer);
                if (got <= 0 && SSL_get_error(tls_, got) == SSL_ERROR_WANT_READ) {
                    continue;  // a record that held no answer (a session ticket)
                }
                n = got;
            } else {
                n = recv(fd_, buffer, sizeof buffer, 0);
            }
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
        if (tls_ != nullptr) {
            SSL_free(tls_);
            tls_ = nullptr;
        }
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
    /// The handshake, waiting for it; afterwards the socket does not block, so a read that meets
    /// only TLS's own records returns instead of waiting for an answer that is not coming.
    bool StartTls() {
        static SSL_CTX* context = [] {
            signal(SIGPIPE, SIG_IGN);  // a write to a connection the server closed fails instead
            SSL_CTX* made = SSL_CTX_new(TLS_client_method());
            SSL_CTX_load_verify_locations(made, TlsTestMode::Get().caFile.c_str(), nullptr);
            SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
            return made;
        }();
        timeval patience{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        tls_ = SSL_new(context);
        if (tls_ == nullptr || SSL_set_fd(tls_, fd_) != 1 || SSL_set1_host(tls_, "127.0.0.1") != 1 ||
            SSL_connect(tls_) != 1) {
            return false;
        }
        return fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK) == 0;
    }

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
    SSL* tls_ = nullptr;
};

}  // namespace service::testing

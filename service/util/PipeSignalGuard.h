#pragma once

#include <signal.h>

namespace service {

/// Keeps SIGPIPE from ending the process while the calling thread writes to sockets through a
/// library that uses write() rather than send(MSG_NOSIGNAL) (OpenSSL): the signal is blocked in
/// this thread for the guard's life, and one raised meanwhile is taken off before it is unblocked.
/// The write itself still fails with EPIPE, which the caller handles.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalGuard() {
        timespec none{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

}  // namespace service

#pragma once

// Runs the built bungeo-server as a child process, as an operator would, with its output captured.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/TlsTestMode.h"

extern char** environ;

namespace service::testing {

class ServerProcess {
public:
    /// The server binary of this build tree: tests run from the build root, the server is built
    /// into app/server/ below it.
    static std::filesystem::path Binary() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "app" / "server" /
               "bungeo-server";
    }

    ServerProcess() = default;
    /// Runs another program of this build (the operator's client) in the same way.
    explicit ServerProcess(std::filesystem::path binary) : binary_(std::move(binary)) {}
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        for (auto& reader : readers_) {
            if (reader.joinable()) {
                reader.join();
            }
        }
    }

    bool Start(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::string binary = binary_.empty() ? Binary().string() : binary_.string();
        std::vector<char*> argv{binary.data()};
        std::vector<std::string> copies = args;
        // In the TLS run every server that listens serves the test certificate.
        if (std::find(args.begin(), args.end(), "--listen") != args.end() &&
            std::find(args.begin(), args.end(), "--tls-cert") == args.end()) {
            for (auto& arg : ServerTlsArgs()) {
                copies.push_back(arg);
            }
        }
        for (auto& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        if (rc != 0) {
            close(out[0]);
            close(err[0]);
            pid_ = -1;
            return false;
        }
        readers_.emplace_back([this, fd = out[0]] { Drain(fd, stdout_); });
        readers_.emplace_back([this, fd = err[0]] { Drain(fd, stderr_); });
        return true;
    }

    /// The operator's client of this build tree.
    static std::filesystem::path AdminBinary() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "app" / "admin" /
               "bungeo-admin";
    }

    /// The operator's key the tests' servers are given.
    static constexpr const char* kAdminKey = "test-operator-key-0123456789abcdef";
    /// Arguments that open the operator's interface on a free port with `kAdminKey`.
    static std::vector<std::string> AdminArgs() {
        return {"--admin-listen", "127.0.0.1:0", "--admin-key", kAdminKey};
    }

    /// The port from the server's "listening on" line, or -1 when it ends or stays silent first.
    int WaitForPort() { return WaitForPort("listening on "); }
    /// The port of the operator's interface (started with AdminArgs), or -1.
    int WaitForAdminPort() { return WaitForPort("operator's interface on "); }

    int WaitForPort(const std::string& marker) {
        std::unique_lock lock(mutex_);
        auto hasLine = [&] {
            size_t at = stdout_.find(marker);
            return at != std::string::npos && stdout_.find('\n', at) != std::string::npos;
        };
        grew_.wait_for(lock, std::chrono::seconds(60), [&] { return hasLine() || stdoutClosed_; });
        if (!hasLine()) {
            return -1;
        }
        // "listening on http://HOST:PORT" or "https://HOST:PORT"
        size_t start = stdout_.find("://", stdout_.find(marker)) + 3;
        size_t colon = stdout_.find(':', start);
        return std::stoi(stdout_.substr(colon + 1));
    }

    void Signal(int signal) { kill(pid_, signal); }

    /// The exit code once the server has ended, or nothing if it is still running after `timeout`.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (!exited_) {
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                for (auto& reader : readers_) {
                    reader.join();
                }
                readers_.clear();
                break;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return exitCode_;
    }

    /// Exit code, or 128 + signal when a signal ended it.
    int Wait() {
        if (!exited_) {
            int status = 0;
            waitpid(pid_, &status, 0);
            exited_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            for (auto& reader : readers_) {
                reader.join();
            }
            readers_.clear();
        }
        return exitCode_;
    }

    std::string Stdout() {
        std::lock_guard lock(mutex_);
        return stdout_;
    }
    std::string Stderr() {
        std::lock_guard lock(mutex_);
        return stderr_;
    }
    pid_t Pid() const { return pid_; }

    /// Runs the server to completion with `args` (admin commands) and returns its exit code.
    static int Run(const std::vector<std::string>& args, std::string* out = nullptr,
                   std::string* err = nullptr) {
        return RunProgram({}, args, out, err);
    }
    /// Runs bungeo-admin to completion with `args` and returns its exit code.
    static int RunAdmin(const std::vector<std::string>& args, std::string* out = nullptr,
                        std::string* err = nullptr) {
        return RunProgram(AdminBinary(), args, out, err);
    }
    static int RunProgram(const std::filesystem::path& binary, const std::vector<std::string>& args,
                          std::string* out, std::string* err) {
        ServerProcess process(binary);
        if (!process.Start(args)) {
            return -1;
        }
        int code = process.Wait();
        if (out) {
            *out = process.Stdout();
        }
        if (err) {
            *err = process.Stderr();
        }
        return code;
    }

private:
    std::filesystem::path binary_;

    void Drain(int fd, std::string& into) {
        char buffer[4096];
        for (;;) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            {
                std::lock_guard lock(mutex_);
                into.append(buffer, static_cast<size_t>(got));
            }
            grew_.notify_all();
        }
        close(fd);
        {
            std::lock_guard lock(mutex_);
            if (&into == &stdout_) {
                stdoutClosed_ = true;
            }
        }
        grew_.notify_all();
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    std::mutex mutex_;
    std::condition_variable grew_;
    std::string stdout_;
    std::string stderr_;
    bool stdoutClosed_ = false;
    std::vector<std::thread> readers_;
};

}  // namespace service::testing

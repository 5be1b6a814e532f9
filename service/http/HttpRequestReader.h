#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

/// One HTTP/1.x request as the server received it. Header names are lower-cased.
struct HttpRequest {
    std::string method;
    /// The path of the target, without its query.
    std::string path;
    int minorVersion = 1;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool keepAlive = true;
    bool expectContinue = false;
    bool chunked = false;
    /// The declared length of the body (0 for chunked bodies until they end).
    uint64_t contentLength = 0;

    /// The value of the first header of this (lower-case) name, empty when absent.
    std::string_view Header(std::string_view name) const;
    /// True when a body follows the head.
    bool HasBody() const { return chunked || contentLength > 0; }
};

struct HttpReadLimits {
    /// The request line and headers together.
    size_t maxHeadBytes = 16 * 1024;
    size_t maxHeaders = 64;
    /// The decoded body, whatever its framing.
    size_t maxBodyBytes = 1024 * 1024;
};

/// Reads one request at a time from the bytes of a connection, as they arrive. It stops after the
/// head so the caller can refuse a request before its body is read, and never holds more than the
/// limits: a head over its limit or a body (declared or chunked) over its limit fails at once.
class HttpRequestReader {
public:
    enum class State {
        Head,      // reading the request line and headers
        HeadDone,  // the head is parsed; call ReadBody to go on
        Body,      // reading the body
        Complete,  // the request is whole
        Failed,    // the request is unusable; FailureStatus says how to answer
    };

    explicit HttpRequestReader(HttpReadLimits limits) : limits_(limits) {}

    /// Consumes bytes and returns how many it used; stops early at HeadDone, Complete or Failed, so
    /// unused bytes belong to what follows (the body, or the next request on the connection).
    size_t Feed(const char* data, size_t size);
    /// After HeadDone: reads the body next, or completes at once when there is none. Fails with 413
    /// when the declared length is over the limit.
    void ReadBody();
    /// Forgets the request, ready for the next one on the same connection.
    void Reset();

    State GetState() const { return state_; }
    /// True once any byte of the current request has arrived.
    bool Started() const { return started_; }
    const HttpRequest& Request() const { return request_; }
    HttpRequest& Request() { return request_; }
    int FailureStatus() const { return failureStatus_; }
    const std::string& FailureMessage() const { return failureMessage_; }
    /// Bytes held for the current request (head, body and partial chunk framing).
    size_t HeldBytes() const { return head_.size() + request_.body.size() + line_.size(); }

private:
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    size_t FeedHead(const char* data, size_t size);
    size_t FeedBody(const char* data, size_t size);
    size_t FeedChunked(const char* data, size_t size);
    bool ParseHead();
    bool ParseRequestLine(std::string_view line);
    bool ParseHeader(std::string_view line);
    bool ParseChunkSize();
    void Fail(int status, std::string message);

    HttpReadLimits limits_;
    State state_ = State::Head;
    bool started_ = false;
    HttpRequest request_;
    std::string head_;
    /// Chunked framing: the current size or trailer line.
    std::string line_;
    ChunkStep chunkStep_ = ChunkStep::Size;
    uint64_t chunkLeft_ = 0;
    size_t trailerBytes_ = 0;
    int failureStatus_ = 0;
    std::string failureMessage_;
};

}  // namespace service

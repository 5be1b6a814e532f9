#pragma once

#include <cstdint>
#include <string>

namespace service {

/// One call as both transports carry it: the HTTP server maps a request onto this, the in-process
/// transport builds it directly, and the same router answers both.
struct WireRequest {
    std::string method;  // "GET" or "POST"
    std::string path;    // "/v1/login", ...
    std::string ticket;  // the bearer ticket, empty when none was sent
    std::string body;    // JSON text, may be empty for GET
};

struct WireResponse {
    /// HTTP status; 0 when no answer came back (the server could not be reached).
    int status = 0;
    std::string body;
    /// The body's media type when it is not JSON (the metrics' text); empty for JSON.
    std::string contentType;
    /// Seconds for a Retry-After header (0: none).
    int64_t retryAfterSeconds = 0;
};

}  // namespace service

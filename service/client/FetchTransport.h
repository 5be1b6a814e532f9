#pragma once

#include <chrono>
#include <string>

#include "service/api/Wire.h"

namespace service {

/// One call to a bungeo-server through the browser's fetch, for the browser build's HttpTransport.
/// Blocks the calling thread until the answer is in, so it must not run on the page's own thread
/// (the client's worker thread runs it). Status 0 with the reason when no answer came back.
WireResponse FetchCall(const std::string& baseUrl, const WireRequest& request,
                       std::chrono::milliseconds timeout);

}  // namespace service

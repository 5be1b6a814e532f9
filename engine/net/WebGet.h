#pragma once

#include <chrono>
#include <string>

#include "engine/net/Http.h"

namespace engine::net {

/// One GET through the browser's fetch (the browser build's transport for Http). Blocks the calling
/// thread until the answer is in, so only Http's workers call it, never the page's thread.
HttpResponse WebGet(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace engine::net

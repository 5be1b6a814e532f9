/*
 * Makes one HTTP call through the browser's fetch and waits for it on the calling thread, turning
 * a fetch that got no answer into status 0 with a reason; compiled for Emscripten only.
 */
#include "service/client/FetchTransport.h"

#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>
#include <spdlog/spdlog.h>

#include <cstring>
#include <vector>

namespace service {

WireResponse FetchCall(const std::string& baseUrl, const WireRequest& request,
                       std::chrono::milliseconds timeout) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // Copies at most one byte less than the field holds, so the zero that the init call left at
    // its end still terminates the method name.
    std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
    attr.attributes =
        EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
    const std::string bearer = "Bearer " + request.ticket;
    // Name and value pointers in turn, ended by a null. They only point at their strings, so
    // `bearer` has to stay alive until the fetch returns.
    std::vector<const char*> headers;
    if (!request.ticket.empty()) {
        headers.push_back("Authorization");
        headers.push_back(bearer.c_str());
    }
    if (request.method != "GET") {
        headers.push_back("Content-Type");
        headers.push_back("application/json");
        attr.requestData = request.body.data();
        attr.requestDataSize = request.body.size();
    }
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    const std::string url = baseUrl + request.path;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        return WireResponse{0,
                            "cannot reach the backend at " + baseUrl + ": the browser refused the request"};
    }
    WireResponse answer;
    // An HTTP error such as 404 or 503 is an answer like any other and keeps its body; only 0
    // means that none came.
    answer.status = fetch->status;
    if (fetch->status == 0) {
        spdlog::error("backend: no answer from {} ({})", url, fetch->statusText);
        answer.body = "cannot reach the backend at " + baseUrl;
    } else if (fetch->data && fetch->numBytes > 0) {
        answer.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    return answer;
}

}  // namespace service

#endif  // __EMSCRIPTEN__

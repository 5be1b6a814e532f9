#include "engine/net/WebGet.h"

#ifdef __EMSCRIPTEN__

#include <emscripten/fetch.h>

#include <cstring>

namespace engine::net {

HttpResponse WebGet(const std::string& url, std::chrono::milliseconds timeout) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes =
        EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
    HttpResponse r;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        r.error = "the browser refused the request for " + url;
        return r;
    }
    if (fetch->status == 0) {
        r.error = "cannot reach " + url + ": " + fetch->statusText;
    } else {
        r.answered = true;
        r.status = fetch->status;
        if (fetch->data && fetch->numBytes > 0) {
            r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
    }
    emscripten_fetch_close(fetch);
    return r;
}

}  // namespace engine::net

#endif  // __EMSCRIPTEN__

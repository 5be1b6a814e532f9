#include "service/client/PersistingTransport.h"

#include "service/api/Error.h"
#include "service/api/Protocol.h"

#include <spdlog/spdlog.h>

#include <system_error>

namespace service {

PersistingTransport::PersistingTransport(std::unique_ptr<Transport> inner,
                                         std::vector<std::filesystem::path> files, Persist persist)
    : inner_(std::move(inner)), files_(std::move(files)), persist_(std::move(persist)) {
    seen_ = Look();
}

std::vector<PersistingTransport::Seen> PersistingTransport::Look() const {
    std::vector<Seen> seen;
    seen.reserve(files_.size());
    for (const auto& file : files_) {
        Seen s;
        std::error_code ec;
        s.size = std::filesystem::file_size(file, ec);
        if (!ec) {
            s.modified = std::filesystem::last_write_time(file, ec);
        }
        s.exists = !ec;
        if (!s.exists) {
            s.size = 0;
            s.modified = {};
        }
        seen.push_back(s);
    }
    return seen;
}

WireResponse PersistingTransport::Send(const WireRequest& request) {
    WireResponse answer = inner_->Send(request);
    std::vector<Seen> now = Look();
    if (request.method != "GET" || now != seen_ || pending_) {
        ++persisted_;
        if (persist_()) {
            pending_ = false;
        } else {
            // The change is in the database all the same and reaches lasting storage with the next
            // persist that succeeds; until then it is not kept, so the call is not answered as done:
            // the game tells the player and offers the call again (every change is id-named, so
            // sending it again applies it once).
            ++refused_;
            pending_ = true;
            spdlog::error(
                "backend: the storage refused to keep the saved game after {} {}; it is tried "
                "again with the next call",
                request.method, request.path);
            seen_ = std::move(now);
            if (answer.status >= 200 && answer.status < 300) {
                return Protocol::ErrorResponse(
                    {errc::kStorage,
                     "the browser's storage did not keep the change (full or turned off); "
                     "it is kept on the next try"});
            }
            return answer;
        }
        seen_ = std::move(now);
    }
    return answer;
}

}  // namespace service

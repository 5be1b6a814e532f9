/*
 * Sends each WireRequest as one blocking HTTP call through a single httplib client and turns the
 * outcome into a WireResponse. When there is no HTTP answer, the status is 0 and the body holds a
 * readable reason, so these failures reach the caller as values.
 */
#include "service/client/HttpTransport.h"

#include <httplib.h>

namespace service {

HttpTransport::HttpTransport(HttpTransportOptions options)
    : options_(std::move(options)), client_(std::make_unique<httplib::Client>(options_.baseUrl)) {
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
    client_->set_connection_timeout(options_.connectTimeout);
    client_->set_read_timeout(options_.readTimeout);
    // Writing has no option of its own and shares the read timeout.
    client_->set_write_timeout(options_.readTimeout);
}

HttpTransport::~HttpTransport() = default;

WireResponse HttpTransport::Send(const WireRequest& request) {
    if (!client_->is_valid()) {
        return WireResponse{0,
                            "the backend address \"" + options_.baseUrl + "\" is not a valid http address"};
    }
    httplib::Headers headers;
    if (!request.ticket.empty()) {
        headers.emplace("Authorization", "Bearer " + request.ticket);
    }
    // Whatever is not "GET" goes out as a POST with a JSON body.
    httplib::Result answer = request.method == "GET"
                                 ? client_->Get(request.path, headers)
                                 : client_->Post(request.path, headers, request.body, "application/json");
    if (!answer) {
        return WireResponse{
            0, "cannot reach the backend at " + options_.baseUrl + ": " + httplib::to_string(answer.error())};
    }
    return WireResponse{answer->status, answer->body};
}

}  // namespace service

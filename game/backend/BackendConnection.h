#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/backend/BackendSettings.h"

namespace service {
class BackendClient;
}

/// The game's connection to its backend: the client for the transport the settings choose, and for
/// the in-process service (the default) its health check and version document, answered under
/// "local://backend". The in-process service keeps its database in the player's data directory and
/// is seeded from the cooked title data, checked with the game's own title-data rules; when it
/// refuses to start, the health check answers 503 with the reasons, so the connectivity probe shows
/// them instead of a generic failure.
class BackendConnection {
public:
    explicit BackendConnection(const BackendSettings& settings);
    ~BackendConnection();
    BackendConnection(const BackendConnection&) = delete;
    BackendConnection& operator=(const BackendConnection&) = delete;

    service::BackendClient& client() const { return *client_; }

    /// What the in-process health check answers when the service refused to start.
    static std::string StartFailureMessage(const std::vector<std::string>& problems);

private:
    struct StartState;
    /// The client's answers are delivered at the continuation stage of every frame.
    void PollEveryFrame();

    std::shared_ptr<StartState> start_;
    std::unique_ptr<service::BackendClient> client_;
    bool servesLocalHost_ = false;
    int pollStage_ = 0;
};

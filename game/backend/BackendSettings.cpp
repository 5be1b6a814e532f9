/*
 * Works out the addresses of the start-up requests: an explicit probe or version URL wins,
 * otherwise a path is added to the backend's base.
 */
#include "game/backend/BackendSettings.h"

std::string BackendSettings::BackendBase() const {
    if (transport == Transport::Http) {
        std::string base = httpUrl;
        while (!base.empty() && base.back() == '/') {
            base.pop_back();
        }
        return base;
    }
    return std::string("local://") + kLocalHost;
}

std::string BackendSettings::ProbeUrl() const {
    return probeUrl.empty() ? BackendBase() + "/health" : probeUrl;
}

std::string BackendSettings::VersionUrl() const {
    return versionUrl.empty() ? BackendBase() + "/version" : versionUrl;
}

BackendSettings& BackendSettings::Current() {
    static BackendSettings settings;
    return settings;
}

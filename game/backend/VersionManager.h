#pragma once

#include <string>

#include "engine/routine/Routine.h"

/// The start-up check of the published version: fetches the version document and, when it names
/// another version than the running one, asks the player to update (Popup_RequestVersion).
class VersionManager {
public:
    /// Starts the check on the root's routine runner.
    void Init();

    /// The running application's version ("0.1.0").
    static std::string ApplicationVersion();
    /// Whether a fetched document asks for an update: it was fetched, holds a version, and that
    /// version differs from `nowVersion` (exactly, case and all). A document that could not be
    /// fetched, or an empty one, asks nothing, for the request popup cannot be closed and would
    /// lock the player out.
    static bool AsksForUpdate(bool fetched, const std::string& newVersion, const std::string& nowVersion);
    /// The version in a fetched document: its text without surrounding white space (an export's
    /// final line feed is not part of the version).
    static std::string ReadVersionDocument(const std::string& body);

    /// The published version document's address; empty for the backend's own "/version".
    std::string url;
    std::string nowAppVersion;
    std::string newAppVersion;

private:
    engine::Routine CheckVersion();
};

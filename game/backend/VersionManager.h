#pragma once

/// The start-up check of the published version.
// Filled in with the version check.
class VersionManager {
public:
    void Init() {}
};

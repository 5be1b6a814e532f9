#pragma once

#include <string>

/// One release note of the update-list asset.
struct UpdateList {
    std::string Version;
    int Index = 0;
    /// Heading the note is grouped under; may be empty.
    std::string Tag;
    std::string Inform;
};

#pragma once

#include <stdexcept>
#include <string>

namespace cook {

// Raised for anything wrong with an asset source (bad JSON, missing SVG, failed rasteriser). The
// message names the offending file so a build log points straight at it.
class CookError : public std::runtime_error {
public:
    explicit CookError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace cook

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

/// A fresh directory under the system's temporary folder, removed with everything in it when the
/// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes `text` to `relative` (folders are created), returning the full path.
    std::filesystem::path Write(std::string_view relative, std::string_view text) const;
    std::string Read(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace test

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Replaces `file` with `contents` so that a crash or a full disk at any moment leaves either the
/// old file or the new one, never a torn mix: a temporary file in the same directory is written,
/// flushed to disk, renamed over the target, and the directory entry is flushed too.
/// Answers false with a reason in `error` when it fails; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string* error);

}  // namespace engine

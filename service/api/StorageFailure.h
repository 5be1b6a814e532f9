#pragma once

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "service/api/Error.h"

namespace service {

/// The answer to a call whose store failed (`why`, logged with `operation`): a full disk or a
/// file-size limit says so, anything else is the store's failure; either way nothing was changed.
template <typename T>
Result<T> StorageFailure(const std::string& operation, const std::string& why) {
    spdlog::error("service: {} failed in the store: {}", operation, why);
    // SQLite's words for SQLITE_FULL, or the system's for a disk or file-size limit it met.
    if (why.find("database or disk is full") != std::string::npos ||
        why.find(std::strerror(ENOSPC)) != std::string::npos ||
        why.find(std::strerror(EFBIG)) != std::string::npos) {
        return Result<T>::Failure(errc::kStorage, "the server's disk is full; nothing was changed");
    }
    return Result<T>::Failure(errc::kStorage, "the store failed; nothing was changed");
}

}  // namespace service

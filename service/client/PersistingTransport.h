#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "service/client/Transport.h"

namespace service {

/// Puts another transport's writes on lasting storage before their answers are handed back. For a
/// database whose files live in memory and are copied to lasting storage on request (the browser's
/// IndexedDB): after every call that may have changed the files, `persist` runs, and the answer
/// goes back only once it returned. A call may have changed them when it is a POST, or when any of
/// `files` differs in size or modification time from what the last persist saw.
class PersistingTransport : public Transport {
public:
    /// Copies the files to lasting storage; false when the storage refused (the next call tries
    /// again).
    using Persist = std::function<bool()>;

    PersistingTransport(std::unique_ptr<Transport> inner, std::vector<std::filesystem::path> files,
                        Persist persist);

    WireResponse Send(const WireRequest& request) override;

    /// Persists that ran and that the storage refused (tests and the log).
    int persisted() const { return persisted_; }
    int refused() const { return refused_; }

private:
    struct Seen {
        bool exists = false;
        uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> Look() const;

    std::unique_ptr<Transport> inner_;
    std::vector<std::filesystem::path> files_;
    Persist persist_;
    std::vector<Seen> seen_;
    bool pending_ = false;
    int persisted_ = 0;
    int refused_ = 0;
};

}  // namespace service

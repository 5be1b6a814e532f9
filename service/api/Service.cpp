/*
 * Answers the game's calls on accounts, title data, player data, currencies and adverts on top of
 * one database. `Open` prepares the database and checks the title data before it builds the
 * service; from then on changes run as jobs on a write queue, and plain reads borrow a connection
 * from a read pool. `Login` issues a ticket, and `Authenticate` turns that ticket back into the
 * player id the other calls take. A write job that refuses returns false and leaves its reason in
 * a variable captured from the caller, while a storage failure comes back from `Run` itself and is
 * checked first.
 */
#include "service/api/Service.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include "service/api/Balances.h"
#include "service/api/Protocol.h"
#include "service/api/Recharge.h"
#include "service/api/StorageFailure.h"
#include "service/store/Connection.h"
#include "service/store/Migrations.h"
#include "service/store/ReadPool.h"
#include "service/store/Store.h"
#include "service/store/StoreError.h"
#include "service/store/WriteQueue.h"
#include "service/store/WriteRetry.h"
#include "service/util/Digest.h"
#include "service/util/Hex.h"
#include "service/util/SecureRandom.h"
#include "service/util/SystemClock.h"

namespace service {

namespace {

// Random bytes in a ticket. Its text has two hexadecimal digits per byte, so 64 characters.
constexpr size_t kTicketBytes = 32;
constexpr size_t kSecretHexDigits = 64;
constexpr size_t kMaxOperationIdBytes = 64;
/// The player-data key the game reads its economy record under, rendered from the service's state.
constexpr const char* kStateRecordKey = "GameData";

// Compares plain ASCII ranges, so the locale has no say and the bytes of a non-ASCII letter are
// refused.
bool IsCustomIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '@' || c == ':' || c == '+';
}

// Takes neither '@' nor '+', unlike a custom identifier. The ':' must stay: `ClaimAdvertReward`
// builds its operation ids as "advert:" plus the view id.
bool IsOperationIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Gives the problem as text, or nothing when the key is fine. The length is checked first, so the
// second message quotes a key of bounded size.
std::optional<std::string> CheckKey(const std::string& key, const ServiceLimits& limits) {
    if (key.empty() || key.size() > limits.maxKeyBytes) {
        return fmt::format("a player-data key must have 1 to {} characters", limits.maxKeyBytes);
    }
    for (char c : key) {
        if (!IsKeyChar(c)) {
            return fmt::format("player-data key \"{}\" may hold only letters, digits, '_', '-' and '.'", key);
        }
    }
    return std::nullopt;
}

// Hashes the raw bytes, not their hexadecimal text. `Login`, `Logout` and `Authenticate` have to
// agree on this, or a stored session would not be found again.
Digest HashTicketBytes(const std::vector<unsigned char>& bytes) {
    return Sha256Of(bytes.data(), bytes.size());
}

// Collects problems from all four checks without stopping at the first. The rules that the two
// `Read` calls return are dropped here; the constructor reads them again to keep them.
std::vector<std::string> ValidateAll(const TitleDataMap& values, const std::vector<CurrencyRule>& currencies,
                                     const ServiceOptions& options) {
    std::vector<std::string> problems = TitleDataSet::CheckCurrencies(currencies, options.limits.maxBalance);
    if (options.validator) {
        for (auto& problem : options.validator(values)) {
            problems.push_back(std::move(problem));
        }
    }
    PurchaseRules::Read(values, problems);
    StateRules::Read(values, problems);
    return problems;
}

/// The writer lane of a player's changes: one player's changes never race each other on one server.
WriteQueue::Player LaneOf(int64_t playerId) {
    return WriteQueue::Player{playerId};
}

// A database URL wins over a path. `Open`, the write queue and the read pool all take their
// location from here, so they work on the same database.
std::string LocationOf(const ServiceOptions& options) {
    return options.databaseUrl.empty() ? options.databasePath.string() : options.databaseUrl;
}

/// Expired sessions deleted per write job of a sweep, so a large backlog never holds the writer long.
constexpr int64_t kSweepBatch = 1000;

}  // namespace

// Failure shows as an empty `service` with at least one entry in `problems`; standard exceptions
// end up there too. The order matters: migrations come before the first read, and the checks come
// before title data are replaced.
Service::Opened Service::Open(ServiceOptions options) {
    Opened opened;
    // `NowMs` calls through this pointer without a check, so it has to be set before the
    // constructor takes it over.
    if (!options.clock) {
        options.clock = std::make_shared<SystemClock>();
    }
    try {
        if (options.databaseUrl.empty()) {
            // A bare file name such as "game.db" has an empty parent path, and then there is no
            // folder to create.
            auto folder = options.databasePath.parent_path();
            if (!folder.empty()) {
                std::filesystem::create_directories(folder);
            }
        }
        TitleDataMap titleData;
        std::vector<CurrencyRule> currencies;
        {
            // This connection lives only until the inner block ends, so it is gone before the
            // service opens its own writer and readers. The migrations run first because the reads
            // below need the tables in their current form.
            auto db = OpenConnection(LocationOf(options), Connection::Access::ReadWrite);
            Migrations::Apply(*db);
            Store store(*db);
            // Title data to store in place of what the database holds, once checked.
            std::optional<TitleDataSet> replacement;
            // A given directory replaces whatever the database holds. First-start data are used
            // only when the database has no title data, and with neither of them an empty database
            // is a problem.
            if (options.titleDataDir) {
                TitleDataSet set;
                opened.problems = TitleDataSet::Load(*options.titleDataDir, options.limits.maxBalance, set);
                // The caller's check runs whenever values were read, so one attempt lists every problem.
                if (!set.values.empty() && options.validator) {
                    for (auto& problem : options.validator(set.values)) {
                        opened.problems.push_back(std::move(problem));
                    }
                }
                PurchaseRules::Read(set.values, opened.problems);
                StateRules::Read(set.values, opened.problems);
                replacement = std::move(set);
            } else {
                titleData = store.LoadTitleData();
                currencies = store.LoadCurrencies();
                if (titleData.empty() && options.firstStartTitleData) {
                    replacement = *options.firstStartTitleData;
                    opened.problems = ValidateAll(replacement->values, replacement->currencies, options);
                    opened.seeded = true;
                } else if (titleData.empty()) {
                    opened.problems.push_back(
                        fmt::format("{} holds no title data yet; seed it from a title-data directory first",
                                    db->Describe()));
                } else {
                    // Stored data are checked again: the rules may have grown stricter since they were
                    // seeded.
                    opened.problems = ValidateAll(titleData, currencies, options);
                }
            }
            // No title data have been written up to here, so a refused set leaves the stored one
            // as it was. The migrations, however, have been applied already.
            if (!opened.problems.empty()) {
                opened.seeded = false;
                return opened;
            }
            // Values and currencies are replaced in one transaction, so a failure between the two
            // does not leave new values beside old currencies. They are moved out only afterwards,
            // because the transaction still reads them.
            if (replacement) {
                InWriteTransaction(*db, [&] {
                    store.ReplaceTitleData(replacement->values);
                    store.ReplaceCurrencies(replacement->currencies);
                });
                titleData = std::move(replacement->values);
                currencies = std::move(replacement->currencies);
            }
        }
        opened.service.reset(new Service(std::move(options), std::move(titleData), std::move(currencies)));
    } catch (const std::exception& e) {
        opened.service.reset();
        opened.problems.push_back(e.what());
    }
    return opened;
}

// Only the clock is moved out of `options`, so the later initializers and the body can still read
// the rest. `Open` is expected to have checked the title data already.
Service::Service(ServiceOptions options, TitleDataMap titleData, std::vector<CurrencyRule> currencies)
    : limits_(options.limits),
      loginsPerAccount_(limits_.loginsPerAccount),
      settlementsPerAccount_(limits_.settlementsPerAccount),
      advertLoadsPerAccount_(limits_.advertLoadsPerAccount),
      clock_(std::move(options.clock)),
      titleData_(std::move(titleData)),
      writer_(std::make_unique<WriteQueue>(LocationOf(options), 256, options.postgresWriters)),
      readers_(std::make_unique<ReadPool>(LocationOf(options),
                                          options.databaseUrl.empty() ? SIZE_MAX : options.postgresReaders)),
      adverts_(options.adverts) {
    for (auto& rule : currencies) {
        // The map key is a separate copy, since the rule is moved into the map together with its
        // own code.
        std::string code = rule.code;
        currencies_.emplace(std::move(code), std::move(rule));
    }
    // Takes the problem lists that the readers insist on. `Open` has turned away title data with
    // problems, so the list is not looked at again.
    std::vector<std::string> checkedAtOpen;
    purchaseRules_ = PurchaseRules::Read(titleData_, checkedAtOpen);
    stateRules_ = StateRules::Read(titleData_, checkedAtOpen);
    if (options.drawSeed) {
        seededDraws_.emplace(*options.drawSeed);
    }
    // Problems with cards are logged and kept but do not stop the service. Without a directory
    // `cards_` stays empty, and an otherwise valid `LoadAdvert` answers that there is no fill.
    if (adverts_.dir) {
        AdvertCatalog::Loaded loaded = AdvertCatalog::Load(*adverts_.dir, adverts_.maxImageBytes);
        cards_ = std::move(loaded.cards);
        advertProblems_ = std::move(loaded.problems);
        for (const auto& problem : advertProblems_) {
            spdlog::warn("service: advert card left out: {}", problem);
        }
    }
    // An interval of 0 or less starts no thread. This is the last step because the thread uses
    // members that must be built by then, and because an exception thrown after the start would
    // destroy a running thread object, which ends the process.
    if (options.sessionSweepInterval.count() > 0) {
        sweeper_ = std::thread([this, interval = options.sessionSweepInterval] { SweepLoop(interval); });
    }
}

// Stops the sweeper before the members it uses are destroyed. The flag is set under the mutex the
// loop waits with, so the wake-up cannot slip in between the loop's check and its sleep. The join
// waits for a sweep still under way.
Service::~Service() {
    {
        std::lock_guard lock(sweepMutex_);
        stopping_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable()) {
        sweeper_.join();
    }
}

// The wait returns false on a timeout and true once `stopping_` is set, so the first sweep comes
// one full interval after the start. A failed sweep is passed over here and tried again after the
// next interval.
void Service::SweepLoop(std::chrono::milliseconds interval) {
    std::unique_lock lock(sweepMutex_);
    while (!sweepWake_.wait_for(lock, interval, [this] { return stopping_; })) {
        // The sweep runs unlocked so that the destructor can set the flag meanwhile. The next wait
        // checks the flag before it sleeps, so a stop during a sweep is not missed.
        lock.unlock();
        auto swept = SweepExpiredSessions();
        if (swept.ok && swept.value > 0) {
            spdlog::info("service: {} expired session(s) deleted", swept.value);
        }
        lock.lock();
    }
}

// Runs one write job per batch and stops at the first batch that is not full. 2500 expired
// sessions take batches of 1000, 1000 and 500, while exactly 2000 need a third batch that deletes
// nothing. If a later batch fails, the caller gets the failure and not the count deleted so far.
Result<int64_t> Service::SweepExpiredSessions() {
    int64_t total = 0;
    for (;;) {
        int64_t deleted = 0;
        int64_t nowMs = NowMs();
        auto failed = writer_->Run([&](Store& store) {
            deleted = store.DeleteExpiredSessions(nowMs, kSweepBatch);
            return true;
        });
        if (failed) {
            return StorageFailure<int64_t>("deleting expired sessions", *failed);
        }
        total += deleted;
        if (deleted < kSweepBatch) {
            return Result<int64_t>::Success(total);
        }
    }
}

int64_t Service::NowMs() const {
    return clock_->Now().count();
}

// Checks the form only, not whether the secret fits an account. Upper-case digits are refused
// because `Login` hashes the text itself, so "AB" and "ab" would count as different secrets.
std::optional<Error> Service::CheckSecretText(std::string_view secret) {
    bool madeForm = secret.size() == kSecretHexDigits &&
                    std::all_of(secret.begin(), secret.end(),
                                [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!madeForm) {
        return Error{
            errc::kInvalidArgument,
            fmt::format("the account secret must be {} lower-case hexadecimal digits", kSecretHexDigits)};
    }
    return std::nullopt;
}

// Asking counts the request, so call this once per request and only when it should count. Limiter
// time comes from the service's clock, as the other times here do.
std::optional<Error> Service::HeldOff(AddressLimiter& limiter, const std::string& key, const char* what) {
    auto wait = limiter.TrySpend(key, AddressLimiter::Clock::time_point(std::chrono::milliseconds(NowMs())));
    if (wait.count() == 0) {
        return std::nullopt;
    }
    // Rounds up, so that the caller is not told to come back too early: a wait of 1500 ms gives
    // (1500 + 999) / 1000 = 2 seconds.
    int64_t seconds = std::max<int64_t>(1, (wait.count() + 999) / 1000);
    return Error{errc::kTooManyRequests,
                 fmt::format("too many {} for this account; try again in {} s", what, seconds), seconds};
}

// Settlements and advert loads have separate limiters, so using up one leaves the other alone.
// `LoadAdvert` does not meter itself; a caller that wants the limit applied asks here first.
// Logins are counted in `Login`, by custom identifier.
std::optional<Error> Service::Meter(Metered what, int64_t playerId) {
    const std::string key = std::to_string(playerId);
    switch (what) {
        case Metered::Settlement:
            return HeldOff(settlementsPerAccount_, key, "settlements");
        case Metered::AdvertLoad:
            return HeldOff(advertLoadsPerAccount_, key, "advert loads");
    }
    return std::nullopt;
}

// Checks the form of both texts, prepares ticket and hashes, and then does the account lookup, the
// secret check and the new session in a single write job. With `createAccount` false an unknown
// identifier is answered as not found.
Result<LoginAnswer> Service::Login(const std::string& customId, const std::string& secret,
                                   bool createAccount) {
    using R = Result<LoginAnswer>;
    if (customId.empty() || customId.size() > limits_.maxCustomIdBytes) {
        return R::Failure(
            errc::kInvalidArgument,
            fmt::format("the custom identifier must have 1 to {} characters", limits_.maxCustomIdBytes));
    }
    for (char c : customId) {
        if (!IsCustomIdChar(c)) {
            return R::Failure(errc::kInvalidArgument,
                              "the custom identifier may hold only letters, digits and _ - . @ : +");
        }
    }
    if (auto problem = CheckSecretText(secret)) {
        return R::Failure(*problem);
    }
    std::vector<unsigned char> ticketBytes(kTicketBytes);
    Digest ticketHash{};
    Digest secretHash{};
    // Randomness and hashing come before the write job, so the writer is not held up by them, and
    // a failing random source ends the login before anything is stored.
    try {
        SecureRandom::Fill(ticketBytes.data(), ticketBytes.size());
        ticketHash = HashTicketBytes(ticketBytes);
        secretHash = Sha256Of(secret);
    } catch (const std::runtime_error& e) {
        spdlog::error("service: login failed: {}", e.what());
        return R::Failure(errc::kInternal, "no ticket could be issued");
    }
    const std::string secretHashHex = HexEncode(secretHash.data(), secretHash.size());
    int64_t nowMs = NowMs();
    int64_t expiresMs =
        nowMs + std::chrono::duration_cast<std::chrono::milliseconds>(limits_.ticketLifetime).count();

    // Set by the job on each way out, and meant to be read only when `Run` reports no storage
    // failure.
    R result;
    // Keyed by the identifier's hash because a new account has no player id yet. Logins with the
    // same identifier thus get the same key, which matters for the find-then-create below.
    auto failed = writer_->Run(std::hash<std::string>{}(customId), [&](Store& store) {
        auto playerId = store.FindPlayer(customId);
        bool created = false;
        if (!playerId) {
            if (!createAccount) {
                result = R::Failure(errc::kNotFound, "no account has this custom identifier");
                return false;
            }
            playerId = store.CreatePlayer(customId, nowMs);
            store.SetPlayerSecretHash(*playerId, secretHashHex);
            created = true;
        } else {
            const std::string stored = store.PlayerSecretHash(*playerId);
            if (stored.empty()) {
                // An account from before secrets: the first login by its id gives it this one.
                if (!limits_.adoptFirstSecret) {
                    result = R::Failure(errc::kUnauthorized,
                                        "this account has no secret yet, and this server does not take a "
                                        "first one at login");
                    return false;
                }
                store.SetPlayerSecretHash(*playerId, secretHashHex);
                spdlog::info("service: player {} took its first account secret", *playerId);
            } else {
                auto storedBytes = HexDecode(stored);
                Digest storedHash{};
                // The size is checked before the copy, because a longer value would be written
                // past the end of `storedHash`. A stored hash that cannot be read is answered just
                // like a wrong secret.
                bool readable = storedBytes && storedBytes->size() == storedHash.size();
                if (readable) {
                    std::copy(storedBytes->begin(), storedBytes->end(), storedHash.begin());
                }
                if (!readable || !SameDigest(storedHash, secretHash)) {
                    result = R::Failure(errc::kUnauthorized,
                                        "the custom identifier and the secret do not belong together");
                    return false;
                }
            }
        }
        // Counted only once the secret is known to be right, so a stranger cannot use up an
        // account's logins (guesses are held off per address instead).
        if (auto refusal = HeldOff(loginsPerAccount_, customId, "logins")) {
            result = R::Failure(*refusal);
            return false;
        }
        // The session is stored under the ticket's hash. The ticket itself leaves only in the
        // answer below, so a lost one cannot be looked up; the player has to log in again.
        store.InsertSession(ticketHash, *playerId, nowMs, expiresMs);
        store.TrimSessions(*playerId, ticketHash, static_cast<int64_t>(limits_.maxSessionsPerPlayer), nowMs);
        // The division rounds down, so the client is not told a later end than the stored one:
        // 1700000000999 ms is given as 1700000000 s.
        result = R::Success(LoginAnswer{HexEncode(ticketBytes.data(), ticketBytes.size()),
                                        std::to_string(*playerId), created, expiresMs / 1000});
        return true;
    });
    if (failed) {
        return StorageFailure<LoginAnswer>("login", *failed);
    }
    return result;
}

// Needs the ticket alone and no player id. The job does not look at whether a session was there,
// so logging out twice with a well-formed ticket does not count as an error.
Result<Done> Service::Logout(std::string_view ticket) {
    using R = Result<Done>;
    if (auto problem = CheckTicketText(ticket)) {
        return R::Failure(*problem);
    }
    auto bytes = HexDecode(ticket);
    // `CheckTicketText` has let through just 64 hexadecimal digits, so this is a second guard
    // before the optional is dereferenced. `Authenticate` does the same.
    if (!bytes || bytes->size() != kTicketBytes) {
        return R::Failure(errc::kUnauthorized, "the session ticket is malformed");
    }
    const Digest hash = HashTicketBytes(*bytes);
    auto failed = writer_->Run([&](Store& store) {
        store.DeleteSession(hash);
        return true;
    });
    if (failed) {
        return StorageFailure<Done>("logging out", *failed);
    }
    return R::Success(Done{});
}

// Looks at the text alone, without the database. An empty ticket gets its own message, which tells
// the player to log in rather than calling the ticket malformed.
std::optional<Error> Service::CheckTicketText(std::string_view ticket) {
    if (ticket.empty()) {
        return Error{errc::kUnauthorized, "this call needs a session ticket; log in first"};
    }
    // Exactly the text issued: hex decoding alone would also take upper-case digits.
    bool issuedForm = ticket.size() == kTicketBytes * 2 &&
                      std::all_of(ticket.begin(), ticket.end(),
                                  [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!issuedForm) {
        return Error{errc::kUnauthorized, "the session ticket is malformed"};
    }
    return std::nullopt;
}

// Works on a read connection, so checking a ticket does not wait for the writer and does not
// prolong the session. Unknown and expired tickets share one answer.
Result<int64_t> Service::Authenticate(std::string_view ticket) {
    using R = Result<int64_t>;
    if (auto problem = CheckTicketText(ticket)) {
        return R::Failure(*problem);
    }
    auto bytes = HexDecode(ticket);
    if (!bytes || bytes->size() != kTicketBytes) {
        return R::Failure(errc::kUnauthorized, "the session ticket is malformed");
    }
    try {
        auto reader = readers_->Acquire();
        auto playerId = reader->FindSessionPlayer(HashTicketBytes(*bytes), NowMs());
        if (!playerId) {
            return R::Failure(errc::kUnauthorized,
                              "the session ticket is unknown or has expired; log in again");
        }
        return R::Success(*playerId);
    } catch (const StoreError& e) {
        return StorageFailure<int64_t>("authentication", e.what());
    } catch (const std::runtime_error& e) {
        spdlog::error("service: authentication failed: {}", e.what());
        return R::Failure(errc::kInternal, "the session ticket could not be checked");
    }
}

// Answers with a copy of the map held since construction and does not touch the database. The
// player id is unused, as title data are the same for everyone.
Result<TitleDataMap> Service::GetTitleData(int64_t) const {
    return Result<TitleDataMap>::Success(titleData_);
}

// An empty key list asks for everything. A requested key with nothing stored is left out of the
// answer instead of failing the call, and a key asked for twice appears once.
Result<PlayerDataMap> Service::GetPlayerData(int64_t playerId, const std::vector<std::string>& keys) {
    using R = Result<PlayerDataMap>;
    if (keys.size() > limits_.maxKeysTotal) {
        return R::Failure(errc::kLimitExceeded,
                          fmt::format("at most {} keys may be asked for at once", limits_.maxKeysTotal));
    }
    for (const auto& key : keys) {
        if (auto problem = CheckKey(key, limits_)) {
            return R::Failure(errc::kInvalidArgument, *problem);
        }
    }
    // "GameData" needs the extra step below both when it is named and when everything is asked
    // for.
    const bool wantsState =
        keys.empty() || std::find(keys.begin(), keys.end(), kStateRecordKey) != keys.end();
    try {
        auto reader = readers_->Acquire();
        PlayerDataMap data;
        if (keys.empty()) {
            data = reader->AllPlayerData(playerId);
        } else {
            for (const auto& key : keys) {
                if (auto value = reader->PlayerDataValue(playerId, key)) {
                    data.emplace(key, std::move(*value));
                }
            }
        }
        if (wantsState) {
            // The record is rendered from the state; a read stores nothing (the next write does).
            const int64_t nowMs = NowMs();
            auto state = PlayerState::Peek(*reader, playerId, stateRules_, nowMs);
            if (!state.ok) {
                return R::Failure(std::move(state.error));
            }
            // Assigns instead of using `emplace`, so that a stored "GameData" row read above gives
            // way to the rendered one. The same `nowMs` serves both the peek and the rendering,
            // which keeps the two in agreement.
            data[kStateRecordKey] = state.value.RenderGameData(stateRules_, nowMs);
        }
        return R::Success(std::move(data));
    } catch (const StoreError& e) {
        return StorageFailure<PlayerDataMap>("reading player data", e.what());
    }
}

// All or nothing: one bad key or value refuses the whole update. Checks that need only the request
// run before the write job; those on the player's totals run inside it, in the player's lane, so
// another update of the same player cannot change the totals in between.
Result<UpdateAnswer> Service::UpdatePlayerData(int64_t playerId, const PlayerDataMap& data) {
    using R = Result<UpdateAnswer>;
    if (data.empty()) {
        return R::Failure(errc::kInvalidArgument, "an update must hold at least one key");
    }
    // A value written here would not be seen anyway, because `GetPlayerData` puts its own
    // rendering over it.
    if (data.count(kStateRecordKey) != 0) {
        return R::Failure(errc::kInvalidArgument,
                          "\"GameData\" is kept by the service and changed only by its operations; nothing "
                          "of this update was stored");
    }
    if (data.size() > limits_.maxKeysPerUpdate) {
        return R::Failure(errc::kLimitExceeded,
                          fmt::format("an update may hold at most {} keys; this one holds {}",
                                      limits_.maxKeysPerUpdate, data.size()));
    }
    for (const auto& [key, value] : data) {
        if (auto problem = CheckKey(key, limits_)) {
            return R::Failure(errc::kInvalidArgument, *problem);
        }
        if (value.size() > limits_.maxValueBytes) {
            return R::Failure(errc::kLimitExceeded,
                              fmt::format("the value of \"{}\" has {} bytes; at most {} are allowed", key,
                                          value.size(), limits_.maxValueBytes));
        }
    }

    R result;
    int64_t nowMs = NowMs();
    auto failed = writer_->Run(LaneOf(playerId), [&](Store& store) {
        int64_t total = store.CountPlayerDataWith(playerId, data);
        if (total > static_cast<int64_t>(limits_.maxKeysTotal)) {
            result = R::Failure(errc::kLimitExceeded,
                                fmt::format("a player may hold at most {} keys; this update would make {}",
                                            limits_.maxKeysTotal, total));
            return false;
        }
        // Bytes held after the update: what is stored, less the values it replaces, plus its own.
        int64_t bytes = store.PlayerDataBytes(playerId);
        // A key counts together with its value, so `PlayerDataBytes` has to count keys too. With
        // 100 bytes held, replacing a 10-byte value under "a" with 25 bytes gives 100 - (1 + 10) +
        // (1 + 25) = 115. This must run before the put, while the old values can still be read.
        for (const auto& [key, value] : data) {
            if (auto before = store.PlayerDataValue(playerId, key)) {
                bytes -= static_cast<int64_t>(key.size() + before->size());
            }
            bytes += static_cast<int64_t>(key.size() + value.size());
        }
        if (bytes > static_cast<int64_t>(limits_.maxStoredBytes)) {
            result = R::Failure(errc::kPayloadTooLarge,
                                fmt::format("a player may hold at most {} bytes of player data; this update "
                                            "would make {}; nothing of it was stored",
                                            limits_.maxStoredBytes, bytes));
            return false;
        }
        store.PutPlayerData(playerId, data, nowMs);
        result = R::Success(UpdateAnswer{static_cast<int64_t>(data.size())});
        return true;
    });
    if (failed) {
        return StorageFailure<UpdateAnswer>("updating player data", *failed);
    }
    return result;
}

Result<Inventory> Service::GetInventory(int64_t playerId) {
    // A read: answered from a read connection, so it needs neither the writer nor room on the disk.
    Inventory inventory;
    int64_t nowMs = NowMs();
    try {
        auto reader = readers_->Acquire();
        // Walks the rules from the title data, not the stored balances, so a stored currency that
        // has no rule does not show up.
        for (const auto& [code, rule] : currencies_) {
            StoredBalance balance = PeekBalance(*reader, playerId, rule, nowMs);
            CurrencyBalance entry{balance.balance, std::nullopt};
            // `recharge` stays empty for a currency that does not recharge. Balance and seconds to
            // the next unit are worked out for the same `nowMs`, so they fit together.
            if (rule.Recharges()) {
                entry.recharge = RechargeState{rule.rechargeMax, rule.rechargeSeconds,
                                               Recharge::SecondsToNext(balance, rule, nowMs)};
            }
            inventory.currencies.emplace(code, entry);
        }
    } catch (const StoreError& e) {
        return StorageFailure<Inventory>("reading the inventory", e.what());
    }
    return Result<Inventory>::Success(std::move(inventory));
}

// Leaves room for the ids the service makes itself: "advert:" and a 32-digit view id come to 39
// characters.
std::optional<std::string> Service::CheckOperationId(const std::string& operationId) {
    if (operationId.empty() || operationId.size() > kMaxOperationIdBytes) {
        return fmt::format("an operation id must have 1 to {} characters", kMaxOperationIdBytes);
    }
    for (char c : operationId) {
        if (!IsOperationIdChar(c)) {
            return std::string("an operation id may hold only letters, digits and _ - . :");
        }
    }
    return std::nullopt;
}

// Lets a change take effect once per player and operation id. Lookup, change and record share one
// job in the player's lane, so two copies of a request cannot both find the id unused. A repeat
// gets the recorded answer with its flag set to true. A refused change is not recorded, so the
// same id may be tried again.
Result<Service::OnceAnswer> Service::ApplyOnce(int64_t playerId, const std::string& operationId,
                                               const std::string& kind, const OnceJob& apply) {
    using R = Result<OnceAnswer>;
    if (auto problem = CheckOperationId(operationId)) {
        return R::Failure(errc::kInvalidArgument, *problem);
    }
    R result;
    int64_t nowMs = NowMs();
    auto failed = writer_->Run(LaneOf(playerId), [&](Store& store) {
        if (auto applied = store.FindAppliedOperation(playerId, operationId)) {
            // An id reused for another kind of operation is refused, since the caller would
            // otherwise try to decode an answer of the wrong type.
            if (applied->kind != kind) {
                result = R::Failure(errc::kInvalidArgument,
                                    fmt::format("the operation id \"{}\" was used for a {} already",
                                                operationId, applied->kind));
                return false;
            }
            result = R::Success(OnceAnswer{std::move(applied->answer), true});
            return true;
        }
        Result<std::string> applied = apply(store);
        if (!applied.ok) {
            result = R::Failure(std::move(applied.error));
            return false;
        }
        // Has to come before the next line, which moves the answer out of `applied`.
        store.InsertAppliedOperation(playerId, operationId, kind, applied.value, nowMs);
        result = R::Success(OnceAnswer{std::move(applied.value), false});
        return true;
    });
    if (failed) {
        return StorageFailure<OnceAnswer>(kind, *failed);
    }
    return result;
}

// With a seed the draws repeat from run to run. The generator changes with each draw, hence the
// lock for callers on different threads. `SecureRandom` may throw, which `LoadAdvert` catches
// around its draws.
uint64_t Service::DrawBits() {
    uint64_t raw = 0;
    if (seededDraws_) {
        std::lock_guard lock(drawMutex_);
        return (*seededDraws_)();
    }
    SecureRandom::Fill(&raw, sizeof raw);
    return raw;
}

// Catches nothing, unlike `GetInventory`: a failure to get a connection or to read reaches the
// caller as an exception.
std::vector<LedgerMismatch> Service::Audit() {
    auto reader = readers_->Acquire();
    return reader->FindLedgerMismatches();
}

namespace {

constexpr const char* kRewarded = "rewarded";
constexpr const char* kInterstitial = "interstitial";
// Recorded with the payment and compared by `ApplyOnce`. With a different text here, repeats of
// claims already recorded would be refused as belonging to another kind.
constexpr const char* kAdvertRewardKind = "advert_reward";

// Gives 1 to 12. The time is floored to whole days, so 2678400000 ms, 31 days after the epoch, is
// 1 February and gives 2. Flooring also keeps times before the epoch right, where -1 ms falls in
// December.
int UtcMonth(int64_t nowMs) {
    using namespace std::chrono;
    const year_month_day date{floor<days>(sys_time<milliseconds>(milliseconds(nowMs)))};
    return static_cast<int>(static_cast<unsigned>(date.month()));
}

// The form `LoadAdvert` issues: 16 random bytes written as two digits each.
bool IsViewId(const std::string& viewId) {
    return viewId.size() == 32 && HexDecode(viewId).has_value();
}

}  // namespace

// Picks a card and fixes the reward, then stores both as a view that `ReportAdvertView` and
// `ClaimAdvertReward` work from. The draws happen before the write job; only the checks on the
// player's state and the insert need the writer.
Result<AdvertView> Service::LoadAdvert(int64_t playerId, const std::string& format, const std::string& unit) {
    using R = Result<AdvertView>;
    const bool rewarded = format == kRewarded;
    if (!rewarded && format != kInterstitial) {
        return R::Failure(errc::kInvalidArgument, "\"format\" must be \"rewarded\" or \"interstitial\"");
    }
    if (!AdvertCatalog::IsPlainName(unit)) {
        return R::Failure(errc::kInvalidArgument,
                          "the advert unit must have 1 to 64 letters, digits, '_', '-' or '.'");
    }
    const std::optional<AdvertKind> kind = AdvertKindOfUnit(unit);
    if (!kind) {
        return R::Failure(errc::kInvalidArgument, fmt::format("there is no advert unit \"{}\"", unit));
    }
    // Equal sides mean a mismatch: an interstitial unit asked for as rewarded (true and true), or
    // a rewarded unit asked for as interstitial (false and false). The message names the format
    // the unit does serve.
    if ((*kind == AdvertKind::Interstitial) == rewarded) {
        return R::Failure(errc::kInvalidArgument, fmt::format("the advert unit \"{}\" serves {} adverts",
                                                              unit, rewarded ? kInterstitial : kRewarded));
    }
    const int64_t nowMs = NowMs();
    const int month = UtcMonth(nowMs);
    std::vector<const AdvertCardFile*> fitting;
    uint32_t totalWeight = 0;
    for (const auto& card : cards_) {
        // A card may serve both formats. The weight is summed over the fitting cards only, so the
        // odds shift with the month and the format.
        if ((rewarded ? card.rewarded : card.interstitial) && card.ShownIn(month)) {
            fitting.push_back(&card);
            totalWeight += static_cast<uint32_t>(card.weight);
        }
    }
    if (fitting.empty()) {
        return R::Failure(errc::kNoFill, fmt::format("there is no {} card to show", format));
    }
    const AdvertCardFile* chosen = fitting.back();
    std::string viewId;
    std::string rewardCode;
    int64_t rewardAmount = 0;
    try {
        // Gives 0 to `bound` - 1, so the bound must be above 0. With 64 random bits against a
        // 32-bit bound, the unevenness of the remainder is negligible.
        auto draw = [this](uint32_t bound) { return static_cast<uint32_t>(DrawBits() % bound); };
        // The draw is 0 to 99, so a fill rate of 30 lets 0 to 29 through, 100 lets everything
        // through and 0 nothing.
        if (static_cast<int>(draw(100)) >= adverts_.fillPercent) {
            return R::Failure(errc::kNoFill, "no advert this time (fill rate)");
        }
        // Walks the cards and takes off each weight until the pick falls inside one. With weights
        // 3, 1 and 6, picks 0 to 2 choose the first card, 3 the second and 4 to 9 the third.
        uint32_t pick = draw(totalWeight);
        for (const AdvertCardFile* card : fitting) {
            if (pick < static_cast<uint32_t>(card->weight)) {
                chosen = card;
                break;
            }
            pick -= static_cast<uint32_t>(card->weight);
        }
        // Comes from `SecureRandom` even when the draws are seeded, so a repeated seed does not
        // repeat view ids.
        viewId = SecureRandom::HexToken(16);
        const StateRules::Reward& reward = stateRules_.rewards[static_cast<size_t>(*kind)];
        if (!reward.code.empty()) {
            rewardCode = reward.code;
            // Both ends are included: with a minimum of 5 and a maximum of 8, the draw of 0 to 3
            // gives 5 to 8. The maximum must not be below the minimum.
            rewardAmount =
                reward.min + static_cast<int64_t>(draw(static_cast<uint32_t>(reward.max - reward.min + 1)));
        }
    } catch (const std::runtime_error& e) {
        spdlog::error("service: advert load failed: {}", e.what());
        return R::Failure(errc::kInternal, "no advert could be drawn");
    }

    // Filled by position, so the values must follow the order of the struct's fields. Kind, reward
    // code and amount are kept with the view because the later claim reads them from there.
    StoredAdvertView view{viewId,     playerId,    chosen->id,
                          format,     unit,        nowMs,
                          {},         false,       std::string(AdvertKindName(*kind)),
                          rewardCode, rewardAmount};
    // Starts as a success and is changed only by a refusal, so an interstitial, which skips the
    // checks, counts as admitted.
    Result<Done> admitted = Result<Done>::Success(Done{});
    auto failed = writer_->Run(LaneOf(playerId), [&](Store& store) {
        // Checks cooldown and daily uses but spends neither: the cooldown starts when the view is
        // reported as earned, and a use is taken when the reward is claimed. Both are therefore
        // checked again there.
        if (rewarded) {
            auto state = PlayerState::Load(store, playerId, stateRules_, nowMs);
            if (!state.ok) {
                admitted = Result<Done>::Failure(std::move(state.error));
                return false;
            }
            if (state.value.cooldowns[static_cast<size_t>(*kind)].running) {
                admitted = Result<Done>::Failure(
                    errc::kLimitReached,
                    fmt::format(
                        "the {} advert cools down for {} more seconds", AdvertKindName(*kind),
                        (state.value.cooldowns[static_cast<size_t>(*kind)].endsMs - nowMs + 999) / 1000));
                return false;
            }
            // A null pointer means this kind has no daily count, so the limit does not apply to
            // it.
            if (const int64_t* left = state.value.UsesLeft(*kind); left && *left <= 0) {
                admitted = Result<Done>::Failure(
                    errc::kLimitReached,
                    fmt::format("no {} advert uses are left today", AdvertKindName(*kind)));
                return false;
            }
        }
        store.InsertAdvertView(view);
        return true;
    });
    if (failed) {
        return StorageFailure<AdvertView>("loading an advert", *failed);
    }
    if (!admitted.ok) {
        return R::Failure(std::move(admitted.error));
    }
    // The drawn reward is not filled in here; the player learns the amount from the claim.
    AdvertView answer;
    answer.viewId = viewId;
    answer.format = format;
    answer.cardId = chosen->id;
    answer.title = chosen->title;
    answer.text = chosen->text;
    answer.image = chosen->image;
    answer.countdownSeconds = rewarded ? adverts_.rewardedSeconds : 0;
    answer.skipSeconds = rewarded ? 0 : adverts_.interstitialSkipSeconds;
    return R::Success(std::move(answer));
}

// Records the single outcome a view can have; a second report is a conflict even if it says the
// same. An earned report may start the cooldown but pays nothing. `ClaimAdvertReward` pays, and it
// insists on the outcome recorded here.
Result<Done> Service::ReportAdvertView(int64_t playerId, const std::string& viewId,
                                       const std::string& outcome) {
    using R = Result<Done>;
    if (outcome != "earned" && outcome != "closed") {
        return R::Failure(errc::kInvalidArgument, "\"outcome\" must be \"earned\" or \"closed\"");
    }
    if (!IsViewId(viewId)) {
        return R::Failure(errc::kInvalidArgument, "the view id must be 32 hexadecimal characters");
    }
    R result;
    StoredAdvertView seen;
    const int64_t nowMs = NowMs();
    auto failed = writer_->Run(LaneOf(playerId), [&](Store& store) {
        auto view = store.FindAdvertView(viewId);
        // Another player's view is answered like an unknown one, so the reply does not reveal that
        // the id exists.
        if (!view || view->playerId != playerId) {
            result = R::Failure(errc::kNotFound, "there is no such advert view");
            return false;
        }
        if (!view->outcome.empty()) {
            result = R::Failure(errc::kConflict,
                                fmt::format("this view was already reported as {}", view->outcome));
            return false;
        }
        if (outcome == "earned" && view->format != kRewarded) {
            result = R::Failure(errc::kInvalidArgument, "only a rewarded advert can be earned");
            return false;
        }
        if (outcome == "earned") {
            // Earned only once its countdown has passed on our clock since it loaded.
            const int64_t countdownMs = static_cast<int64_t>(std::ceil(adverts_.rewardedSeconds * 1000.0));
            // With 30 seconds the countdown is 30000 ms: a view loaded 29999 ms ago is refused and
            // one loaded 30000 ms ago passes.
            if (nowMs - view->loadedMs < countdownMs) {
                result = R::Failure(errc::kConflict,
                                    fmt::format("this view loaded {} ms ago; it is earned after {} ms",
                                                nowMs - view->loadedMs, countdownMs));
                return false;
            }
            if (auto kind = AdvertKindFromName(view->kind); kind && *kind != AdvertKind::Interstitial) {
                auto state = PlayerState::Load(store, playerId, stateRules_, nowMs);
                if (!state.ok) {
                    result = R::Failure(std::move(state.error));
                    return false;
                }
                PlayerState::Cooldown& cooldown = state.value.cooldowns[static_cast<size_t>(*kind)];
                // Several views can be loaded while no cooldown runs. The first one reported as
                // earned starts the cooldown, and the others of that kind are stopped here until
                // it ends.
                if (cooldown.running) {
                    result = R::Failure(errc::kLimitReached,
                                        fmt::format("the {} advert cools down; this view earns nothing",
                                                    AdvertKindName(*kind)));
                    return false;
                }
                const int64_t lengthMs = static_cast<int64_t>(
                    std::llround(stateRules_.cooldownSeconds[static_cast<size_t>(*kind)] * 1000.0));
                // A kind with no cooldown length changes nothing in the state, so nothing is saved
                // for it.
                if (lengthMs > 0) {
                    cooldown.running = true;
                    cooldown.endsMs = nowMs + lengthMs;
                    PlayerState::Save(store, playerId, state.value, nowMs);
                }
            }
        }
        store.SetAdvertOutcome(viewId, outcome, nowMs);
        // Copied out because the log line is written after the job, where `view` no longer exists.
        seen = *view;
        result = R::Success(Done{});
        return true;
    });
    if (failed) {
        return StorageFailure<Done>("reporting an advert view", *failed);
    }
    if (result.ok) {
        spdlog::info("service: advert view {} of card {} ({}, unit {}) by player {}: {}", viewId, seen.cardId,
                     seen.format, seen.unit, playerId, outcome);
    }
    return result;
}

// Pays the reward fixed when the advert was loaded. Taking the daily use, changing the balance,
// marking the view and recording the operation all happen in the one write job of `ApplyOnce`.
Result<CurrencyChange> Service::ClaimAdvertReward(int64_t playerId, const std::string& viewId) {
    using R = Result<CurrencyChange>;
    if (!IsViewId(viewId)) {
        return R::Failure(errc::kInvalidArgument, "the view id must be 32 hexadecimal characters");
    }
    const int64_t nowMs = NowMs();
    // The view names the payment: a repeat answers the first payment and pays nothing.
    auto once =
        ApplyOnce(playerId, "advert:" + viewId, kAdvertRewardKind, [&](Store& store) -> Result<std::string> {
            using S = Result<std::string>;
            auto view = store.FindAdvertView(viewId);
            if (!view || view->playerId != playerId) {
                return S::Failure(errc::kNotFound, "there is no such advert view");
            }
            auto kind = AdvertKindFromName(view->kind);
            // Stops views without a reward. A view loaded for a kind with no reward code was
            // stored with an amount of 0.
            if (!kind || view->rewardCode.empty() || view->rewardAmount <= 0) {
                return S::Failure(errc::kInvalidArgument, "this advert view pays no currency");
            }
            // A repeated claim is normally answered by `ApplyOnce` before this code runs;
            // `claimed` is a second guard on the view itself.
            if (view->outcome != "earned" || view->claimed) {
                return S::Failure(errc::kConflict, "this advert view has not earned a reward");
            }
            // The view may be older than the title data in use, so its currency may have been
            // dropped since it was loaded.
            auto found = currencies_.find(view->rewardCode);
            if (found == currencies_.end()) {
                return S::Failure(errc::kNotFound,
                                  fmt::format("there is no currency \"{}\"", view->rewardCode));
            }
            auto state = PlayerState::Load(store, playerId, stateRules_, nowMs);
            if (!state.ok) {
                return S::Failure(std::move(state.error));
            }
            // The pointer leads into `state`, so the decrement changes what is saved next. Loading
            // did not reserve a use: with one use left and two earned views, the second claim is
            // refused here.
            if (int64_t* left = state.value.UsesLeft(*kind)) {
                if (*left <= 0) {
                    return S::Failure(errc::kLimitReached,
                                      fmt::format("no {} advert uses are left today", AdvertKindName(*kind)));
                }
                --*left;
                PlayerState::Save(store, playerId, state.value, nowMs);
            }
            // The limits in force at the claim apply, not those at loading. A drawn 500 with a
            // `maxReward` of 200 and a larger balance limit pays 200.
            const int64_t amount = std::min({view->rewardAmount, adverts_.maxReward, limits_.maxBalance});
            auto paid = ApplyCurrencyChange(store, playerId, found->second, amount, limits_.maxBalance, nowMs,
                                            "advert");
            if (!paid.ok) {
                return S::Failure(std::move(paid.error));
            }
            store.SetAdvertClaimed(viewId);
            return S::Success(Protocol::Encode(paid.value));
        });
    if (!once.ok) {
        return R::Failure(std::move(once.error));
    }
    // A first payment and a repeat take the same way out: the text recorded by `ApplyOnce` is
    // decoded like a successful response, so both give the same change.
    return Protocol::DecodeCurrencyChange(WireResponse{200, once.value.answer});
}

}  // namespace service

#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "service/adverts/AdvertCatalog.h"
#include "service/adverts/AdvertSettings.h"
#include "service/api/Answers.h"
#include "service/api/DayCeiling.h"
#include "service/api/Error.h"
#include "service/api/PlayerState.h"
#include "service/api/Purchase.h"
#include "service/api/PurchaseRules.h"
#include "service/api/ServiceLimits.h"
#include "service/api/TitleDataSet.h"
#include "service/store/StoreRecords.h"
#include "service/util/Clock.h"

namespace service {

class ReadPool;
class Store;
class WriteQueue;

struct ServiceOptions {
    /// The database file; created with its folder when missing.
    std::filesystem::path databasePath;
    /// A PostgreSQL database (`postgresql://…`) to use instead of the file; every server given the
    /// same URL serves the same players.
    std::string databaseUrl;
    /// Connections that write at once on PostgreSQL, each grouping the changes that wait for it into
    /// one transaction. SQLite has a single writer whatever this says.
    size_t postgresWriters = 8;
    /// Read connections open at most on PostgreSQL; a read past them waits for one. With the
    /// writers, what one server may take of the database's max_connections.
    size_t postgresReaders = 16;
    /// When set, the title data and currency rules in this directory replace the stored ones at
    /// open (after validation; nothing is replaced when they are invalid).
    std::optional<std::filesystem::path> titleDataDir;
    /// The caller's check of the title data; may be empty.
    TitleDataValidator validator;
    /// Seeded (after the same checks) when the database holds no title data yet and no
    /// `titleDataDir` is given, so a new database starts with the shipped defaults.
    std::optional<TitleDataSet> firstStartTitleData;
    ServiceLimits limits;
    /// How often expired sessions are deleted; zero leaves them to the logins of their players.
    std::chrono::milliseconds sessionSweepInterval = std::chrono::minutes(10);
    /// The system clock when null.
    std::shared_ptr<const Clock> clock;
    AdvertSettings adverts;
    /// The service's draws (the random repair's skill, an advert's card and amount, the fill rate)
    /// come from the operating system's random source; a seed makes them a fixed sequence instead,
    /// so a simulated run replays the same.
    std::optional<uint64_t> drawSeed;
};

/// An operator's correction of a balance (see Service::AdminChangeCurrency).
struct AdminGrant {
    std::string operationId;
    std::string code;
    int64_t amount = 0;
    /// Why, in the operator's words; kept in the ledger row.
    std::string reason;
    /// Who asked, for the log and the ledger row.
    std::string operatorName;
};

/// The game-backend operations on one SQLite file or PostgreSQL database: custom-identifier
/// accounts, session tickets, title data, player data and currencies with a ledger. Every operation
/// may be called from any thread; changes go through one writer and are durable before they are
/// answered.
class Service {
public:
    struct Opened {
        /// Null when the service refused to start; `problems` then says why, one line each.
        std::unique_ptr<Service> service;
        std::vector<std::string> problems;
        /// The database had no title data and `firstStartTitleData` was stored into it.
        bool seeded = false;
    };

    static Opened Open(ServiceOptions options);
    ~Service();

    /// Issues a new ticket for the account of `customId` when `secret` is its secret (compared as
    /// digests in constant time; only the digest is stored). Creates the account with this secret
    /// when none has the identifier and `createAccount`. An account made before secrets takes
    /// `secret` as its own (unless `ServiceLimits::adoptFirstSecret` is off). The secret is the
    /// client's: 64 lower-case hex digits from its system's random source, kept beside the id.
    Result<LoginAnswer> Login(const std::string& customId, const std::string& secret, bool createAccount);
    /// Ends the session of `ticket`; a ticket already ended (or expired) answers the same.
    Result<Done> Logout(std::string_view ticket);
    /// Why `secret` is not in the form accounts' secrets have (64 lower-case hex digits).
    static std::optional<Error> CheckSecretText(std::string_view secret);
    /// Calls limited per account by rate (each counted when it is let through).
    enum class Metered { Settlement, AdvertLoad };
    /// Counts a call of `what` by the player; a refusal (too_many_requests) when it comes too fast.
    std::optional<Error> Meter(Metered what, int64_t playerId);
    /// The player a ticket belongs to, or unauthorized.
    Result<int64_t> Authenticate(std::string_view ticket);
    /// Why `ticket` cannot be one this service issued (missing, or not exactly its 64 lower-case hex
    /// digits), without looking it up.
    static std::optional<Error> CheckTicketText(std::string_view ticket);
    /// Deletes every expired session now; returns how many went. Also runs on a schedule.
    Result<int64_t> SweepExpiredSessions();

    Result<TitleDataMap> GetTitleData(int64_t playerId) const;
    /// All keys when `keys` is empty; keys the player has never written are left out of the answer.
    /// "GameData" is rendered from the player's state (made when the player has none yet), so it is
    /// always there when asked for.
    Result<PlayerDataMap> GetPlayerData(int64_t playerId, const std::vector<std::string>& keys);
    /// Refuses (invalid_argument, nothing stored) an update holding "GameData": the service keeps it.
    Result<UpdateAnswer> UpdatePlayerData(int64_t playerId, const PlayerDataMap& data);

    Result<Inventory> GetInventory(int64_t playerId);

    /// Settles one purchase in one transaction: the price (computed here from the title data and
    /// the player's state) is taken, the goods granted and the state's level, counter or flag
    /// changed together; the random repair's skill is drawn here. Refused, changing nothing, when a balance
    /// would go below zero or past its ceiling, a daily use is spent or a level is at its maximum. A repeated
    /// operation id answers the first answer again and changes nothing.
    Result<PurchaseAnswer> Purchase(int64_t playerId, const PurchaseRequest& request);

    /// A client's operation id: 1 to 64 characters of letters, digits and `_ - . :`.
    static std::optional<std::string> CheckOperationId(const std::string& operationId);

    /// A card for an advert of `format` ("rewarded" or "interstitial") asked for by the advert unit
    /// `unit`; no_fill when there is no card to show or the fill rate turned the request down.
    Result<AdvertView> LoadAdvert(int64_t playerId, const std::string& format, const std::string& unit);
    /// `unit` fixes the view's kind, and with it what the view pays (drawn now and kept with it); a
    /// kind on cooldown or without uses left today is refused limit_reached.
    /// How the player's view ended: "earned" (a rewarded advert watched to its end) or "closed".
    /// Reported once; a second report is refused. "earned" is refused (conflict, the view stays
    /// unearned) until the view's countdown has passed on the service's clock since its load, and
    /// while its kind cools down; once earned, the kind's cooldown starts.
    Result<Done> ReportAdvertView(int64_t playerId, const std::string& viewId, const std::string& outcome);
    /// Pays what an earned rewarded view recorded at its load, taking one of its kind's uses of the
    /// day, in one transaction named by the view: a repeat answers the first payment again and pays
    /// nothing, and a view pays at most once.
    Result<CurrencyChange> ClaimAdvertReward(int64_t playerId, const std::string& viewId);
    /// The cards left out of the advert directory at open, one line each.
    const std::vector<std::string>& AdvertProblems() const { return advertProblems_; }
    size_t AdvertCardCount() const { return cards_.size(); }

    // Business days (service/api/BusinessDay.cpp): the service opens a day, keeps its checkpoints
    // and settles it once, refusing a payout above what the day could have earned.

    /// Opens a business day: takes its fire gas (trunc(`TitleData` 117), twice that with `boost`),
    /// records its start on the service's clock with the repair levels in force and a seed, all in
    /// one transaction named by `operationId` (a repeat answers the first answer). Refused while
    /// another day of the player is open (`conflict`, naming it) and when the gas is short.
    Result<DayStarted> StartDay(int64_t playerId, const std::string& operationId, bool boost);
    /// Keeps `state` (a JSON object's text) as the open day's checkpoint `seq` when `seq` is above
    /// the stored one; otherwise stores nothing and says so. Only the player's own open day.
    Result<DayCheckpoint> CheckpointDay(int64_t playerId, const std::string& dayId, int64_t seq,
                                        const std::string& state);
    /// The player's open day with its last checkpoint, if one is open.
    Result<CurrentDay> GetOpenDay(int64_t playerId);
    /// Closes the player's open day without pay; a repeat for a day already abandoned answers the same.
    Result<DayAbandoned> AbandonDay(int64_t playerId, const std::string& dayId);
    /// Settles the player's open day once, in one transaction: pays `payout` (three times it for a
    /// triple, which spends an earned receipt advert loaded after the day started) into "BG",
    /// closes the day and stores null under "SaveData". A payout above the day's ceiling is refused
    /// (`payout_refused`) and the day stays open; a repeat answers the first answer.
    Result<DaySettled> SettleDay(int64_t playerId, const DaySettleRequest& request);

    // The operator's tools (service/api/ServiceAdmin.cpp), behind the operator's own credential.
    // Answers are JSON documents; a player that does not exist is not_found.

    /// The account with this custom identifier.
    Result<int64_t> FindPlayerId(const std::string& customId);
    /// The account, its live sessions, balances (brought up to date), state, records and days.
    Result<std::string> DescribePlayer(int64_t playerId);
    /// The player's newest `limit` (1 to 10,000) ledger rows, oldest first.
    Result<std::string> PlayerLedger(int64_t playerId, int64_t limit);
    /// Gives (`takeBack`: takes) `grant.amount` of `grant.code` with a ledger row that carries the
    /// reason, in one transaction named by the operation id: a repeat answers the first answer and
    /// changes nothing. A take-back past the balance is refused (insufficient_funds).
    Result<CurrencyChange> AdminChangeCurrency(int64_t playerId, const AdminGrant& grant, bool takeBack);
    /// Ends every session of the player at once; returns how many there were.
    Result<int64_t> RevokeSessions(int64_t playerId);
    /// Everything the store holds of the player as one JSON document (ticket hashes left out).
    Result<std::string> ExportPlayer(int64_t playerId);
    /// Deletes every row of the player in one transaction; returns how many went.
    Result<int64_t> DeletePlayer(int64_t playerId);

    /// Balances that differ from the sum of their ledger (an empty list for a sound store).
    std::vector<LedgerMismatch> Audit();

    const ServiceLimits& Limits() const { return limits_; }
    const StateRules& Rules() const { return stateRules_; }

private:
    /// The answer text an operation recorded when it was first applied, and whether this call is
    /// a repeat of it.
    struct OnceAnswer {
        std::string answer;
        bool repeated = false;
    };
    /// The change of an operation: the answer text to record, or a refusal (its changes roll back).
    using OnceJob = std::function<Result<std::string>(Store&)>;

    /// Applies an operation at most once per player and id, all in one write job: an id already
    /// applied answers its recorded answer; otherwise `apply` runs, and the answer it gives is
    /// recorded with the id (and `kind`) in the same transaction as its changes. Settlements and
    /// purchases go through here.
    Result<OnceAnswer> ApplyOnce(int64_t playerId, const std::string& operationId, const std::string& kind,
                                 const OnceJob& apply);

    Service(ServiceOptions options, TitleDataMap titleData, std::vector<CurrencyRule> currencies);

    std::optional<Error> HeldOff(AddressLimiter& limiter, const std::string& key, const char* what);
    int64_t NowMs() const;
    /// 64 random bits for a draw (from the seeded sequence when there is one). Throws
    /// std::runtime_error when the system's source fails.
    uint64_t DrawBits();
    void SweepLoop(std::chrono::milliseconds interval);

    ServiceLimits limits_;
    // Rate limits per account, on the service's clock.
    AddressLimiter loginsPerAccount_;
    AddressLimiter settlementsPerAccount_;
    AddressLimiter advertLoadsPerAccount_;
    std::shared_ptr<const Clock> clock_;
    TitleDataMap titleData_;
    std::map<std::string, CurrencyRule> currencies_;
    PurchaseRules purchaseRules_;
    StateRules stateRules_;
    std::unique_ptr<WriteQueue> writer_;
    std::unique_ptr<ReadPool> readers_;
    AdvertSettings adverts_;
    std::vector<AdvertCardFile> cards_;
    std::vector<std::string> advertProblems_;
    std::mutex drawMutex_;
    std::optional<std::mt19937_64> seededDraws_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    std::thread sweeper_;

    // Business days: the ceiling's numbers, read from the title data the service serves.
    DayCeilingRules dayCeiling_ = DayCeilingRules::Read(titleData_);
};

}  // namespace service

#include "app/sim/SimGame.h"

#include <unistd.h>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <chrono>
#include <cmath>

#include "app/sim/ScriptedPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Boot.h"
#include "engine/platform/HeadlessClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/LocalClock.h"
#include "engine/time/Time.h"
#include "game/backend/BackendManager.h"
#include "game/backend/BackendSettings.h"
#include "game/cooking/ShelfCarpcake.h"
#include "game/data/DataManager.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"
#include "game/skills/WeightedRandomPicker.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"
#include "service/api/ServiceLimits.h"
#include "service/api/TitleDataSet.h"
#include "service/util/FrameClock.h"

namespace {

namespace fs = std::filesystem;
using BurnState = BurnManager::BurnState;

/// Every game starts at the same moment, so calendar days, attendance and recharge replay exactly.
constexpr int64_t kStartMs = 1'767'603'600'000;  // 2026-01-05 09:00 UTC, a Monday morning
/// The Unix epoch on the tick scale of the game's local clock.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
constexpr size_t kLogErrorsKept = 40;
/// Frames any one wait of the road may take before the game is called stuck.
constexpr int64_t kRoadFrames = 60 * 120;
/// Frames an evening in the repair shop may take: every level of every title skill, bought one at a
/// time with the roulette, fits many times over.
constexpr int64_t kEveningFrames = 60 * 1200;
/// A day longer than this many seconds of game time is a fault, not a long day.
constexpr double kLongestDay = 4 * 3600;

// Makes a new directory for this game's data. An empty path means failure: Start then refuses to
// go on and the destructor has nothing to remove.
fs::path MakeScratchDir() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer that
    // ends in a zero byte.
    std::string pattern = (fs::temp_directory_path() / "bungeo-sim-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        return {};
    }
    return name.data();
}

bool StartupLoaded() {
    const BackendManager& b = Managers::Backend();
    return b.isLoad_TitleData() && b.isLoad_UserData() && b.isLoad_VirtualCurrencieData();
}

// True when neither the backend nor the HTTP layer has a call outstanding. The waits ask for this
// so that balances are read after the answers have come in, not while one is on its way.
bool Quiet() {
    return Managers::Backend().pendingCalls() == 0 && engine::net::Http::pendingCount() == 0;
}

int LevelsBought() {
    int levels = 0;
    if (const GameData* record = Managers::Game().GameData()) {
        for (const auto& [index, level] : record->repairSkillDict) {
            levels += level;
        }
    }
    return levels;
}

// A scene with a load still pending does not count, even if its name already matches. CloseDay
// relies on this too: a load that starts before the close is taken as leaving the day.
bool InScene(const char* name) {
    return engine::World::Get().activeSceneName() == name && !engine::World::Get().sceneLoadPending();
}

}  // namespace

struct SimGame::Impl {
    // The player gets a random stream apart from the game's, which Start seeds with the plain
    // seed: seed 1 gives the player 2654435778. The unsigned product may wrap, which is harmless
    // for a seed.
    explicit Impl(GameSpec s)
        : spec(std::move(s)), player(spec.policy, spec.seed * 2654435761u + 17), clock(spec.step) {}

    GameSpec spec;
    ScriptedPlayer player;
    engine::HeadlessClock clock;
    fs::path dataDir;
    std::shared_ptr<service::FrameClock> serviceClock;
    std::unique_ptr<engine::log::Capture> capture;
    // Seconds for one unit of fire gas to come back; 0 when the title data has no such rule, and
    // WaitForGas then does not wait.
    int64_t rechargeSeconds = 0;
    int startCost = 0;

    // The shelf as last seen: the newest pastry on it, to count the ones that land after it.
    const ShelfCarpcake* shelfTail = nullptr;
    DayRecord* day = nullptr;
    int dayNumber = 0;
    int tapsBefore = 0;
    int slipsBefore = 0;
    int firePressesBefore = 0;
    int skillsBefore = 0;
    double dayOpenedAt = 0;
    int64_t goldBeforeCashUp = 0;

    std::vector<std::string>* logErrors = nullptr;

    /// Moves both wall clocks (the game's and the backend's) by `seconds`.
    void AdvanceWallClocks(double seconds) {
        engine::LocalClock::Advance(seconds);
        serviceClock->AdvanceSeconds(seconds);
    }

    // Touches go in before the step so that this frame sees them, and the player looks at the
    // screen after it. The log is read last, to catch what the frame wrote.
    void Frame() {
        player.BeforeFrame();
        clock.Step();
        player.AfterFrame();
        ScanLog();
    }

    // Tests before each frame, so a condition that already holds costs no frame, and once more
    // after the last one. False means the limit ran out.
    bool FramesUntil(const std::function<bool()>& done, int64_t limit) {
        for (int64_t i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }

    void ScanLog() {
        for (const engine::log::Entry& e : capture->entries()) {
            if (e.level == engine::log::Level::Error && logErrors->size() < kLogErrorsKept) {
                logErrors->push_back(e.text);
            }
        }
        // Cleared in every frame, also when the kept list is full, so the captured entries do not
        // pile up or get counted twice.
        capture->Clear();
    }

    // Has to run after every frame of the open day: a pastry that landed and left between two
    // calls would not be counted.
    void TrackShelf() {
        if (!day) {
            return;
        }
        const auto& bag = Managers::Game().burnBag;
        // Pastries leave from the front and land at the back: the new ones are those after the
        // newest one seen last frame (all of them when it has gone).
        size_t first = 0;
        // Searches from the back, where the last seen pastry is nearest. With A, B, C on the shelf
        // and B seen last, first becomes 2 and only C is counted. The old pointer is only
        // compared, never followed, since its pastry may be gone.
        for (size_t i = bag.size(); i-- > 0;) {
            if (bag[i] == shelfTail) {
                first = i + 1;
                break;
            }
        }
        for (size_t i = first; i < bag.size(); ++i) {
            const int s = static_cast<int>(bag[i]->GetBurnState());
            // States outside VLOW to EXCELLENT are left out, burnt ones included; a state of value
            // s is counted at index s - 1.
            if (s >= static_cast<int>(BurnState::VLOW) && s <= static_cast<int>(BurnState::EXCELLENT)) {
                ++day->baked[static_cast<size_t>(s - 1)];
            }
        }
        shelfTail = bag.empty() ? nullptr : bag.back();
    }
};

SimGame::SimGame(GameSpec spec) : impl_(std::make_unique<Impl>(std::move(spec))) {}

SimGame::~SimGame() {
    // The world and the HTTP layer are process-wide, so they are reset here, before the data
    // directory they may have used is deleted.
    engine::World::Get().Reset();
    engine::net::Http::Reset();
    if (!impl_->dataDir.empty()) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(impl_->dataDir, ec);
    }
}

int64_t SimGame::framesRun() const {
    return impl_->clock.frames();
}

// Returns false so that callers can write "return Fail(...)". The first error logged in the whole
// game is added, as it is often nearer the cause than the step that gave up.
bool SimGame::Fail(std::string why) {
    error_ = "seed " + std::to_string(impl_->spec.seed) + ": " + std::move(why);
    if (!logErrors_.empty()) {
        error_ += " (the log: " + logErrors_.front() + ")";
    }
    return false;
}

bool SimGame::Start() {
    Impl& g = *impl_;
    g.logErrors = &logErrors_;

    g.dataDir = MakeScratchDir();
    if (g.dataDir.empty()) {
        return Fail("cannot make a data directory under " + fs::temp_directory_path().string());
    }
    g.capture = std::make_unique<engine::log::Capture>();
    engine::BootOptions boot;
    boot.identity = GameIdentity();
    boot.dataDir = g.dataDir;
    boot.initDataDir = false;
    boot.console = false;
    engine::Boot(boot);
    RegisterGameComponents();
    // The in-process backend's own notes would land among the JSON lines on standard output: its
    // warnings go to standard error, its running notes nowhere.
    auto serviceLog =
        std::make_shared<spdlog::logger>("service", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    serviceLog->set_level(spdlog::level::warn);
    spdlog::set_default_logger(serviceLog);

    // The title data: read here too, for a clear refusal and the fire gas's recharge.
    fs::path titleDir = g.spec.titleDataDir;
    if (titleDir.empty()) {
        titleDir = engine::Paths::FindAsset("TitleData/TitleData.json").parent_path();
    }
    service::TitleDataSet titleData;
    if (std::vector<std::string> problems =
            service::TitleDataSet::Load(titleDir, service::ServiceLimits{}.maxBalance, titleData);
        !problems.empty()) {
        return Fail("the title data in " + titleDir.string() + " cannot be used: " + problems.front());
    }
    for (const service::CurrencyRule& rule : titleData.currencies) {
        if (rule.code == "FG") {
            g.rechargeSeconds = rule.rechargeSeconds;
        }
    }
    engine::net::Http::Install();
    engine::net::Http::Reset();
    engine::net::Http::SetDeliverAtNextPoll(true);
    engine::Time::Reset();

    g.serviceClock = std::make_shared<service::FrameClock>(std::chrono::milliseconds(kStartMs));
    engine::LocalClock::SetFixed(engine::DateTime::FromTicks(kStartMs * 10'000 + kUnixEpochTicks, 0));
    g.clock.SetAfterFrame([&g](float step) { g.AdvanceWallClocks(step); });

    BackendSettings& backend = BackendSettings::Current();
    backend = BackendSettings{};
    backend.titleDataDir = titleDir;
    backend.clock = g.serviceClock;
    backend.serviceDrawSeed = g.spec.seed;  // the service's draws replay with the seed
    backend.deliverAtNextPoll = true;

    // A player who has played the first day's guide before: the title screen leads to the lobby.
    engine::PlayerPrefs::Reload();
    engine::PlayerPrefs::SetInt("Tutorial", 1);
    engine::PlayerPrefs::Save();
    engine::Random::InitState(g.spec.seed);
    FixPickerSeeds(g.spec.seed);

    engine::World::Get().LoadScene("Loading");
    g.player.AllowDayStart(false);
    if (!g.FramesUntil([] { return InScene("Lobby") && Managers::Instance() && StartupLoaded() && Quiet(); },
                       kRoadFrames)) {
        return Fail("the start-up did not reach the lobby (scene " + engine::World::Get().activeSceneName() +
                    ")");
    }
    g.startCost = static_cast<int>(Managers::Data().TitleValue(Label_TitleData::GameStart_ConsumeGas));
    return true;
}

bool SimGame::WaitForGas() {
    Impl& g = *impl_;
    GameManager& game = Managers::Game();
    if (game.fireGas() >= g.startCost || g.rechargeSeconds <= 0) {
        return true;
    }
    // Short of fire gas, the player closes the game and comes back when a day's worth has
    // recharged; the lobby shows the new balance at its next recharge tick.
    const int missing = g.startCost - game.fireGas();
    engine::Input::InjectPause(true);
    g.Frame();
    // Jumps all but the last unit's recharge. With a cost of 5, a balance of 2 and 600 s per unit,
    // 3 are missing and 1200 s are skipped; the rest passes in frames, so the lobby's own tick
    // brings the balance up. The player cannot start a day meanwhile, as OpenDay has not allowed
    // it yet.
    g.AdvanceWallClocks(static_cast<double>(missing - 1) * static_cast<double>(g.rechargeSeconds));
    engine::Input::InjectPause(false);
    g.Frame();
    const float step = g.clock.step();
    // The longest step makes the remaining wait short in frames. The normal step is put back
    // whether or not the gas came, so the day itself is played at the step the spec asks for.
    g.clock.SetStep(engine::Time::kMaximumDeltaTime);
    const bool recharged =
        g.FramesUntil([&] { return game.fireGas() >= g.startCost && Quiet(); }, (g.rechargeSeconds + 5) * 4);
    g.clock.SetStep(step);
    return recharged || Fail("day " + std::to_string(g.dayNumber + 1) + ": the fire gas did not recharge");
}

bool SimGame::PlayDay(DayRecord& r) {
    return OpenDay(r) && CloseDay(r);
}

bool SimGame::OpenDay(DayRecord& r) {
    Impl& g = *impl_;
    GameManager& game = Managers::Game();
    if (!WaitForGas()) {
        return false;
    }
    const std::string day = "day " + std::to_string(++g.dayNumber);
    r = DayRecord{};
    r.seed = g.spec.seed;
    r.day = g.dayNumber;
    r.policy = g.spec.policy.name;
    g.day = &r;
    g.shelfTail = nullptr;
    g.tapsBefore = g.player.taps();
    g.slipsBefore = g.player.slips();
    g.firePressesBefore = g.player.firePresses();
    g.skillsBefore = g.player.skillsPicked();

    g.player.AllowDayStart(true);
    if (!g.FramesUntil(
            [&] {
                return InScene("Game") && (game.sequence() == GameManager::GameSequence::Open ||
                                           game.sequence() == GameManager::GameSequence::Levelup);
            },
            kRoadFrames)) {
        return Fail(day + ": the lobby did not open a day");
    }
    g.dayOpenedAt = engine::Time::time();
    return true;
}

bool SimGame::CloseDay(DayRecord& r) {
    Impl& g = *impl_;
    GameManager& game = Managers::Game();
    const std::string day = "day " + std::to_string(r.day);
    const double opened = g.dayOpenedAt;
    while (game.sequence() != GameManager::GameSequence::Close) {
        if (engine::Time::time() - opened > kLongestDay) {
            return Fail(day + " did not close after " + std::to_string(static_cast<int>(kLongestDay)) + " s");
        }
        g.Frame();
        if (!InScene("Game")) {
            return Fail(day + " left the game screen before it closed");
        }
        g.TrackShelf();
    }

    // The close: what the receipt settles, read before the cash-up throws the day away.
    const SaveData* save = game.SaveData();
    if (!save) {
        return Fail(day + " closed without its record");
    }
    r.level = save->cartLv;
    r.guestsVisited = save->guestTotalVisitCount;
    r.guestsServed = save->guestSuccessCount;
    r.guestsFailed = save->guestFailCount;
    r.pastriesSold = save->burnTotalSellCount;
    r.openTime = save->totalOpenTime;
    r.takings = save->burnGold;
    r.boost = save->boostMod;
    r.finalBonusPercent = game.finallyResult;
    r.cleanerPrice = game.cleanerPrice();
    r.shelfLeft = static_cast<int>(game.burnBag.size());
    r.shelfGood = game.GetCleanerTargetCount();
    const DayPayout pay = r.Payout();
    r.goldSales = pay.sales;
    r.goldBoost = pay.boost;
    r.goldBonus = pay.bonus;
    r.goldClearance = pay.clearance;
    g.goldBeforeCashUp = game.burnGold();
    r.taps = g.player.taps() - g.tapsBefore;
    r.slips = g.player.slips() - g.slipsBefore;
    r.firePresses = g.player.firePresses() - g.firePressesBefore;
    r.skillsPicked = g.player.skillsPicked() - g.skillsBefore;
    g.player.ForgetScreen();
    return true;
}

bool SimGame::SettleDay(DayRecord& r) {
    Impl& g = *impl_;
    GameManager& game = Managers::Game();
    const std::string day = "day " + std::to_string(r.day);
    // The receipt: the player cashes up normally and the lobby returns with the payout.
    if (!g.FramesUntil([] { return InScene("Lobby") && Quiet(); }, kRoadFrames)) {
        return Fail(day + ": the receipt did not lead back to the lobby");
    }
    r.payout = game.burnGold() - g.goldBeforeCashUp;
    if (r.payout != r.ExpectedPayout()) {
        return Fail(day + ": the receipt paid " + std::to_string(r.payout) +
                    " gold where the day's counters give " + std::to_string(r.ExpectedPayout()));
    }

    // The evening: the repair shop, by the policy's rule, until the player leaves it.
    const int levelsBefore = LevelsBought();
    g.player.GoShopping();
    if (!g.FramesUntil(
            [&] { return !g.player.shopping() && !engine::World::Get().Find("Popup_Repair") && Quiet(); },
            kEveningFrames)) {
        return Fail(day + ": the evening in the repair shop did not end");
    }
    r.goldAfter = game.burnGold();
    if (const GameData* record = game.GameData()) {
        r.repairLevels = record->repairSkillDict;
    }
    r.repairBought = LevelsBought() - levelsBefore;
    g.day = nullptr;
    return true;
}

// Only days that were settled reach onDay, in order; the first failure ends the game and the days
// already handed over stand.
bool SimGame::Run(const std::function<void(const DayRecord&)>& onDay) {
    if (!Start()) {
        return false;
    }
    for (int d = 1; d <= impl_->spec.days; ++d) {
        DayRecord r;
        if (!PlayDay(r) || !SettleDay(r)) {
            return false;
        }
        onDay(r);
    }
    return true;
}

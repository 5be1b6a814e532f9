#include "app/sim/ScriptedPlayer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/backend/BackendManager.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/cooking/ToppingController.h"
#include "game/data/DataManager.h"
#include "game/guests/GuestController.h"
#include "game/guests/GuestLayer.h"
#include "game/guests/GuestManager.h"
#include "game/present/UIManager.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameData.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/hud/BaseArea.h"
#include "game/views/hud/Scene_Game.h"
#include "game/views/popups/Popup_Select.h"
#include "game/views/popups/SelectBox.h"
#include "game/views/repair/Popup_Repair.h"

namespace {

using BurnState = BurnManager::BurnState;

engine::Vector2 CentreOf(const engine::GameObject& object, engine::Vector2* size = nullptr) {
    engine::Vector2 corners[4];
    object.transform()->GetRootCorners(corners);
    if (size) {
        *size = corners[2] - corners[0];
    }
    return (corners[0] + corners[2]) / 2.f;
}

/// Whether a point of the canvas is on the screen (the canvas's origin is its centre).
bool OnScreen(engine::Vector2 p) {
    const engine::Vector2 half = engine::kReferenceResolution / 2.f;
    return std::abs(p.x) < half.x && std::abs(p.y) < half.y;
}

/// The active object of that name. The player asks for the same few names every frame; an answer
/// holds until the tree changes (activation, parenting, a rename, a destroy), so it is kept till then.
engine::GameObject* Shown(const char* name) {
    struct Answer {
        uint64_t tree = 0;
        engine::Weak<engine::GameObject> object;
    };
    static std::unordered_map<std::string_view, Answer> answers;
    Answer& a = answers[name];
    const uint64_t tree = engine::Object::TreeVersion();
    if (a.tree != tree) {
        a.tree = tree;
        a.object.Reset(engine::World::Get().Find(name));
    }
    return a.object.Get();
}

const engine::Button* HudButton(BaseArea::Buttons which) {
    const Scene_Game* screen = Managers::UI().GetSceneUI<Scene_Game>();
    return screen && screen->baseArea ? screen->baseArea->GetButton(which) : nullptr;
}

bool StartupLoaded() {
    const BackendManager& b = Managers::Backend();
    return b.isLoad_TitleData() && b.isLoad_UserData() && b.isLoad_VirtualCurrencieData();
}

int RepairLevel(int index) {
    const GameData* record = Managers::Game().GameData();
    if (!record) {
        return 0;
    }
    auto found = record->repairSkillDict.find(index);
    return found == record->repairSkillDict.end() ? 0 : found->second;
}

/// The first title skill of `order` below its maximum level, or -1.
int FirstBelowMaximum(const std::vector<int>& order) {
    const auto& skills = Managers::Data().Title_SkillData();
    for (int index : order) {
        auto found = skills.find(static_cast<Title_SkillLabel>(index));
        if (found != skills.end() && RepairLevel(index) < found->second.maxLevel) {
            return index;
        }
    }
    return -1;
}

/// What the policy buys next in the repair shop: a targeted level (gems), a random one (gold), or
/// nothing.
enum class Upgrade { None, Targeted, Random };

Upgrade NextUpgrade(const Policy& policy, int randomPrice) {
    const GameManager& game = Managers::Game();
    const float gemPrice = Managers::Data().TitleValue(Label_TitleData::RepairTargetUpgradePrice);
    if (FirstBelowMaximum(policy.repairTargets) >= 0 && static_cast<float>(game.burnGem()) >= gemPrice) {
        return Upgrade::Targeted;
    }
    if (policy.repairReserve >= 0 && game.burnGold() - randomPrice >= policy.repairReserve &&
        Managers::Skill().titleTable.SumOfWeights() > 0) {
        return Upgrade::Random;
    }
    return Upgrade::None;
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(Policy policy, uint32_t seed) : policy_(std::move(policy)), random_(seed) {}

double ScriptedPlayer::Now() const {
    return engine::Time::unscaledTime();
}

bool ScriptedPlayer::FingerFree() const {
    return finger_.idle() && Now() >= nextTouchAt_;
}

void ScriptedPlayer::TapAt(engine::Vector2 point, engine::Vector2 size) {
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    if (unit(random_) < policy_.errorRate) {
        // The finger slips by about the target's own size in some direction.
        const float angle = unit(random_) * 6.2831853f;
        const float reach = 0.6f + 0.6f * unit(random_);
        point += engine::Vector2(std::cos(angle) * size.x, std::sin(angle) * size.y) * reach;
        ++slips_;
    }
    finger_.Tap(point);
    // The touch itself takes two frames; the next one comes after the player's touch interval.
    nextTouchAt_ = Now() + policy_.tapInterval * (0.85f + 0.3f * unit(random_));
}

void ScriptedPlayer::TapObject(const engine::GameObject& object) {
    engine::Vector2 size;
    engine::Vector2 at = CentreOf(object, &size);
    TapAt(at, size);
}

void ScriptedPlayer::TapSquarely(const engine::GameObject& object) {
    // Popups and screen buttons are pressed squarely: the slips are for the busy stall.
    finger_.Tap(CentreOf(object));
    nextTouchAt_ = Now() + policy_.tapInterval;
}

void ScriptedPlayer::TapNamed(const char* name) {
    if (engine::GameObject* object = Shown(name)) {
        TapSquarely(*object);
    }
}

void ScriptedPlayer::BeforeFrame() {
    finger_.Pump();
    if (!FingerFree()) {
        return;
    }
    const std::string& scene = engine::World::Get().activeSceneName();
    if (engine::World::Get().sceneLoadPending()) {
        return;
    }
    if (scene == "Loading") {
        ActLoading();
    } else if (scene == "Lobby") {
        ActLobby();
    } else if (scene == "Game") {
        ActDay();
    }
}

void ScriptedPlayer::ForgetScreen() {
    pans_.clear();
    guests_.clear();
    heating_ = false;
}

void ScriptedPlayer::AfterFrame() {
    if (engine::World::Get().activeSceneName() != "Game" || !Managers::Instance()) {
        return;
    }
    const std::vector<PenController*>& pens = Managers::Pen().pens;
    if (pans_.size() != pens.size()) {
        pans_.assign(pens.size(), PanSeen{});
    }
    std::uniform_real_distribution<float> jitter(0.75f, 1.25f);
    const std::vector<GuestController*>& slots = Managers::Guest().frontGuests;
    if (guests_.size() != slots.size()) {
        guests_.assign(slots.size(), GuestSeen{});
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        const bool waiting = slots[i] && slots[i]->GetState() == GuestController::State::IDLE;
        if (waiting != guests_[i].waiting) {
            guests_[i].waiting = waiting;
            guests_[i].readyAt = Now() + policy_.reactionTime * jitter(random_);
        }
    }
    for (size_t i = 0; i < pens.size(); ++i) {
        const BurnController* burn = pens[i]->burn;
        PanSeen now;
        if (burn && burn->gameObject()->activeSelf()) {
            now.state = static_cast<int>(burn->State());
            now.topping = burn->topping && burn->topping->gameObject()->activeSelf();
        }
        PanSeen& seen = pans_[i];
        if (now.state != seen.state || now.topping != seen.topping) {
            seen.state = now.state;
            seen.topping = now.topping;
            seen.readyAt = Now() + policy_.reactionTime * jitter(random_);
        }
    }
}

bool ScriptedPlayer::ActLoading() {
    if (Shown("Btn_SignIn")) {
        TapNamed("Btn_SignIn");
        return true;
    }
    if (Shown("Popup_Update")) {
        // The notes are read to their end before their button closes them.
        if (notesDrags_ < 4) {
            if (engine::GameObject* view = Shown("Scroll View")) {
                const engine::Vector2 centre = CentreOf(*view);
                finger_.Drag(centre - engine::Vector2(0, 400), centre + engine::Vector2(0, 400), 8);
                ++notesDrags_;
                nextTouchAt_ = Now() + (notesDrags_ == 4 ? 1.0 : 0.1);
                return true;
            }
        }
        TapNamed("Btn_Ok");
        return true;
    }
    if (Shown("Btn_Continue") && StartupLoaded()) {
        TapNamed("Btn_Continue");
        return true;
    }
    return false;
}

bool ScriptedPlayer::ActLobby() {
    waitingForGas_ = false;
    if (engine::GameObject* calendar = Shown("Popup_Attendance")) {
        // A new calendar day's gift opens over the lobby by itself; this player closes it unopened,
        // so the days' takings stay the grill's alone.
        if (engine::GameObject* exit = calendar->Find("Panel/Btn_Exit")) {
            finger_.Tap(CentreOf(*exit));
            nextTouchAt_ = Now() + policy_.tapInterval;
        }
        return true;
    }
    if (shopping_) {
        return ActRepair();
    }
    if (!allowDayStart_ || !Shown("Btn_GameStart")) {
        return false;
    }
    const GameManager& game = Managers::Game();
    const int cost = static_cast<int>(Managers::Data().TitleValue(Label_TitleData::GameStart_ConsumeGas));
    if (game.fireGas() < cost) {
        waitingForGas_ = true;
        return false;
    }
    TapNamed("Btn_GameStart");
    allowDayStart_ = false;
    return true;
}

bool ScriptedPlayer::ActRepair() {
    engine::GameObject* shown = Shown("Popup_Repair");
    Popup_Repair* shop = shown ? shown->GetComponent<Popup_Repair>() : nullptr;
    if (!shop) {
        // Into the shop, and out again once it has been left.
        if (repairVisited_ || !Shown("Btn_Repair")) {
            shopping_ = false;
            repairVisited_ = false;
            return false;
        }
        TapNamed("Btn_Repair");
        repairVisited_ = true;
        repairSeenAt_ = -1;
        return true;
    }
    // While a level is being settled the shop is locked (its exit too); once it opens up again the
    // player takes in the new prices before the next touch.
    const engine::Button* exit = shop->GetButton(Popup_Repair::Buttons::Btn_Exit);
    if (!exit || !exit->IsInteractable()) {
        repairSeenAt_ = -1;
        return false;
    }
    if (repairSeenAt_ < 0) {
        repairSeenAt_ = Now() + policy_.reactionTime;
    }
    if (Now() < repairSeenAt_) {
        return false;
    }
    if (const engine::Toggle* skip = shop->GetToggle(Popup_Repair::Toggles::Toggle_Skip);
        skip && policy_.skipsRoulette && !skip->isOn() && skip->IsInteractable()) {
        TapSquarely(*skip->gameObject());
        return true;
    }
    switch (NextUpgrade(policy_, shop->CalculatePrice())) {
        case Upgrade::Targeted: {
            // The skill's box first (its frame shows it selected), then the gem button.
            const int target = FirstBelowMaximum(policy_.repairTargets);
            engine::GameObject* layer = shop->GetObject(Popup_Repair::GameObjects::SkillLayer);
            if (shop->selectIndex != target && layer && target < layer->transform()->childCount()) {
                TapSquarely(*layer->transform()->GetChild(target)->gameObject());
                return true;
            }
            if (const engine::Button* gem = shop->GetButton(Popup_Repair::Buttons::Btn_Upgrade_Gem)) {
                TapSquarely(*gem->gameObject());
                repairSeenAt_ = -1;
                return true;
            }
            break;
        }
        case Upgrade::Random:
            if (const engine::Button* gold = shop->GetButton(Popup_Repair::Buttons::Btn_Upgrade_Gold)) {
                TapSquarely(*gold->gameObject());
                repairSeenAt_ = -1;
                return true;
            }
            break;
        case Upgrade::None:
            break;
    }
    TapSquarely(*exit->gameObject());
    return true;
}

bool ScriptedPlayer::ActDay() {
    // The sequence says which screen is up, so the player looks for a popup only when one is due.
    switch (Managers::Game().sequence()) {
        case GameManager::GameSequence::Open:
            return ActGrill();
        case GameManager::GameSequence::Levelup:
            return Shown("Popup_Select") && ActSelect();
        case GameManager::GameSequence::Close:
            return Shown("Popup_Receipt") && ActReceipt();
        default:
            return false;
    }
}

bool ScriptedPlayer::ActReceipt() {
    if (Shown("Btn_NormalCashUp")) {
        TapNamed("Btn_NormalCashUp");
        return true;
    }
    return false;
}

bool ScriptedPlayer::ActSelect() {
    engine::GameObject* popupObject = Shown("Popup_Select");
    Popup_Select* popup = popupObject ? popupObject->GetComponent<Popup_Select>() : nullptr;
    if (!popup || popup->IsRevealing()) {
        return false;
    }
    const std::vector<SelectBox*> boxes = popup->Boxes();
    if (boxes.empty()) {
        return false;
    }
    // A box has been chosen: its pick button confirms it.
    if (chosenBox_) {
        const engine::Button* select = popup->GetButton(Popup_Select::Buttons::Btn_Select);
        if (select && select->IsInteractable()) {
            TapSquarely(*select->gameObject());
            chosenBox_ = nullptr;
            ++skillsPicked_;
            return true;
        }
    }
    // Choose by the policy's order of skills; a box whose button does not answer yet is left.
    SelectBox* choice = boxes.front();
    size_t bestRank = policy_.skillPreference.size();
    for (SelectBox* box : boxes) {
        const CartSkill* skill = box->GetSkill();
        if (!skill) {
            continue;
        }
        for (size_t rank = 0; rank < bestRank; ++rank) {
            if (policy_.skillPreference[rank] == skill->index) {
                bestRank = rank;
                choice = box;
                break;
            }
        }
    }
    const engine::Button* button = choice->GetSelectBoxButton();
    if (!button || !button->IsInteractable()) {
        return false;
    }
    TapSquarely(*button->gameObject());
    chosenBox_ = choice;
    return true;
}

bool ScriptedPlayer::Reach(const engine::GameObject& target) {
    return ReachPoint(CentreOf(target));
}

bool ScriptedPlayer::ReachPoint(engine::Vector2 at) {
    if (OnScreen(at)) {
        return true;
    }
    // Off screen: the view button that scrolls towards it.
    if (const Scene_Game* screen = Managers::UI().GetSceneUI<Scene_Game>()) {
        if (const engine::Button* view = screen->GetButton(at.y > 0 ? Scene_Game::Buttons::Btn_TopView
                                                                    : Scene_Game::Buttons::Btn_BottomView)) {
            TapSquarely(*view->gameObject());
        }
    }
    return false;
}

void ScriptedPlayer::TouchInView(const engine::GameObject& target) {
    if (Reach(target)) {
        TapObject(target);
    }
}

void ScriptedPlayer::TouchGuest(const GuestController& guest) {
    // The guest's touch box covers its figure from a little above its feet.
    const auto* box = guest.gameObject()->GetComponent<engine::BoxCollider2D>();
    const engine::Affine toCanvas = guest.transform()->LocalToRoot();
    const engine::Vector2 centre =
        toCanvas.Apply(box ? box->offset() * engine::kPixelsPerUnit : engine::Vector2(0, 0));
    if (!ReachPoint(centre)) {
        return;
    }
    const engine::Vector2 size = box ? box->size() * engine::kPixelsPerUnit : engine::Vector2(200, 200);
    TapAt(centre, size * 0.5f);
}

bool ScriptedPlayer::ActServe(bool mayStart) {
    const std::vector<GuestController*>& slots = Managers::Guest().frontGuests;
    if (guests_.size() != slots.size()) {
        return false;
    }
    const int shelf = static_cast<int>(Managers::Game().burnBag.size());
    // A selected guest first: its give button once it shows, or let it go back when the shelf
    // cannot serve it.
    for (GuestController* g : slots) {
        if (!g || !g->IsSelect() || g->GetState() != GuestController::State::IDLE) {
            continue;
        }
        const engine::Button* give =
            g->guestUI() ? g->guestUI()->GetButton(GuestLayer::Buttons::Btn_Give) : nullptr;
        if (give && give->gameObject()->activeInHierarchy() && give->IsInteractable()) {
            if (Reach(*give->gameObject())) {
                TapSquarely(*give->gameObject());
                ++served_;
            }
            return true;
        }
        if (g->orderNum() > shelf) {
            TouchGuest(*g);
            return true;
        }
        return false;  // the give button is on its way (the guest grows first)
    }
    if (!mayStart) {
        return false;
    }

    // The guest whose patience is furthest gone among those the shelf can serve whole.
    const double now = Now();
    GuestController* best = nullptr;
    float bestUsed = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        GuestController* g = slots[i];
        if (!g || !guests_[i].waiting || now < guests_[i].readyAt || g->orderNum() > shelf) {
            continue;
        }
        const engine::Slider* bar =
            g->guestUI() ? g->guestUI()->GetSlider(GuestLayer::Sliders::Slider_Patient) : nullptr;
        const float used = bar ? bar->value() : 0;
        if (used > bestUsed) {
            bestUsed = used;
            best = g;
        }
    }
    if (!best) {
        return false;
    }
    TouchGuest(*best);
    return true;
}

bool ScriptedPlayer::ActGrill() {
    const std::vector<PenController*>& pens = Managers::Pen().pens;
    if (pens.empty() || pans_.size() != pens.size()) {
        return false;
    }
    // A guest half served is finished first.
    if (ActServe(false)) {
        return true;
    }
    // The fire: pressed from below the low mark until the high one.
    const float heat = Managers::Game().cartHeat();
    if (heat < policy_.heatLow) {
        heating_ = true;
    } else if (heat >= policy_.heatHigh) {
        heating_ = false;
    }
    if (heating_) {
        if (const engine::Button* gas = HudButton(BaseArea::Buttons::Btn_Gas)) {
            TouchInView(*gas->gameObject());
            ++firePresses_;
            return true;
        }
    }

    const double now = Now();
    // Taking off: the pastry that has been ready longest goes first; burnt ones only free the pan.
    int best = -1;
    float bestTime = -1;
    for (size_t i = 0; i < pens.size(); ++i) {
        const PanSeen& seen = pans_[i];
        const PenController& pen = *pens[i];
        if (seen.state < 0 || seen.topping || now < seen.readyAt || pen.state != PenController::State::IDLE) {
            continue;
        }
        const auto state = static_cast<BurnState>(seen.state);
        if (state == BurnState::DOUGH) {
            continue;
        }
        const bool ready =
            state == BurnState::EXCELLENT || state >= static_cast<BurnState>(policy_.takeOffFrom);
        if (!ready) {
            continue;
        }
        // Golden ones first (they are about to burn), then the burnt ones.
        const float urgency =
            (state == BurnState::BURNT || state == BurnState::VBURNT) ? 0.f : 1000.f + pen.burn->burnTime;
        if (urgency > bestTime) {
            bestTime = urgency;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) {
        TouchInView(*pens[best]->gameObject());
        return true;
    }
    if (policy_.servesFirst && ActServe(true)) {
        return true;
    }
    // Working a pan: flip what waits for it, top the dough, then pour on an empty pan.
    int flip = -1, top = -1, pour = -1;
    int waiting[3] = {0, 0, 0};  // pans waiting to be flipped, topped, poured
    for (size_t i = 0; i < pens.size(); ++i) {
        const PanSeen& seen = pans_[i];
        if (pens[i]->state != PenController::State::IDLE || now < seen.readyAt - policy_.reactionTime) {
            continue;
        }
        if (seen.topping) {
            flip = flip < 0 ? static_cast<int>(i) : flip;
            ++waiting[0];
        } else if (seen.state == static_cast<int>(BurnState::DOUGH)) {
            top = top < 0 ? static_cast<int>(i) : top;
            ++waiting[1];
        } else if (seen.state < 0) {
            pour = pour < 0 ? static_cast<int>(i) : pour;
            ++waiting[2];
        }
    }
    // Several pans at the same step: the special button of that step serves them with one press.
    const struct {
        int first;
        int count;
        BaseArea::Buttons button;
    } batches[] = {{flip, waiting[0], BaseArea::Buttons::Btn_Pan},
                   {top, waiting[1], BaseArea::Buttons::Btn_Topping},
                   {pour, waiting[2], BaseArea::Buttons::Btn_Dough}};
    for (const auto& b : batches) {
        if (b.first < 0) {
            continue;
        }
        if (b.count >= 2) {
            const engine::Button* special = HudButton(b.button);
            if (special && special->gameObject()->activeInHierarchy() && special->IsInteractable()) {
                TouchInView(*special->gameObject());
                return true;
            }
        }
        TouchInView(*pens[b.first]->gameObject());
        return true;
    }
    return ActServe(true);
}

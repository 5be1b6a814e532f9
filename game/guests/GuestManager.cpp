/*
 * Runs the flow of guests from the arrival clock and the waiting line into the order-zone slots,
 * and keeps the selection among them consistent. OnUpdate drives it: past the visit delay an
 * arrival takes a slot or joins the line, and a waiting guest may step up in the same frame.
 * CheckVisit and Visit work as a pair, the first leaving a free slot in targetIndex and the second
 * spawning there. The slot pointers are not owned here, so Init refills them for the screen on
 * show and Forget drops one that goes away.
 */
#include "game/guests/GuestManager.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/WorldPoint.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "game/guests/GuestController.h"
#include "game/present/KeyPress.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameCalls.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

void GuestManager::Init() {
    HudBaseArea* base = Managers::Calls().baseArea.OnShow();
    engine::GameObject* area = base ? base->AreaObject() : nullptr;
    engine::GameObject* layers = area ? area->Find("Layers/GuestLayers") : nullptr;
    // Cleared before the layout check, so the early return leaves no pointers from a previous
    // screen behind.
    activeGuest.clear();
    frontGuests.clear();
    if (!layers) {
        engine::log::Error("GuestManager.Init: the screen has no Layers/GuestLayers under its base area");
        Managers::Game().ChangeScene(Define::Scene::Loading);
        return;
    }
    // An empty layout gives -1 here, and the loop simply does not run.
    const int slots = layers->childCount() - 1;
    for (int i = 0; i < slots; ++i) {
        GuestController* guest = layers->GetChild(i)->GetComponent<GuestController>();
        if (!guest || !guest->Init()) {
            engine::log::Error("GuestManager.Init: slot " + std::to_string(i) + " (" +
                               layers->GetChild(i)->name() + ") has no GuestController");
            // A skipped slot leaves no gap, so an index into frontGuests can differ from the child
            // index.
            continue;
        }
        frontGuests.push_back(guest);
    }
    // The limit is 12 - 6 - 1 = 5 slots. With five, at most four guests stand at the counter
    // during a draw, so at least 12 - 6 - 4 = 2 kinds remain. More slots are logged but still
    // used.
    if (static_cast<int>(frontGuests.size()) > kGuestKinds - kRecentKinds - 1) {
        engine::log::Error("GuestManager.Init: " + std::to_string(frontGuests.size()) +
                           " slots leave the kind draw too few kinds");
    }
    RefreshGuestCountUI();
}

void GuestManager::ReadKeys() {
    if (!engine::Input::GetKeyDown(engine::Key::Return)) {
        return;
    }
    // The chosen guest's give button; with nobody chosen, a finger on the first guest waiting at
    // the counter, in the middle of its touch box.
    if (key_press::PressNamed("Btn_Give")) {
        return;
    }
    for (GuestController* guest : activeGuest) {
        if (guest && guest->GetState() == GuestController::State::IDLE) {
            const auto* box = guest->gameObject()->GetComponent<engine::BoxCollider2D>();
            // The box offset is scaled to pixels before the slot's transform takes it to root
            // coordinates; without a box the press lands on the slot's own origin.
            const engine::Vector2 offset = box ? box->offset() * engine::kPixelsPerUnit : engine::Vector2{};
            key_press::PressAt(guest->transform()->LocalToRoot().Apply(offset));
            return;
        }
    }
}

void GuestManager::OnUpdate() {
    ReadKeys();
    // The tutorial brings its one guest itself.
    if (!engine::PlayerPrefs::HasKey("Tutorial")) {
        return;
    }
    if (visitTime > Managers::Game().guestVisitDelay) {
        WaitOrVisit();
    } else {
        visitTime += engine::Time::deltaTime();
    }
    // Independent of the clock: while somebody waits, a slot that becomes free is filled on the
    // next frame, one guest per frame.
    if (Managers::Game().guestWait() > 0 && CheckVisit()) {
        Visit();
    }
}

// When the slots and the line are both full, the arrival is dropped and the clock still restarts
// from zero.
void GuestManager::WaitOrVisit() {
    GameManager& game = Managers::Game();
    if (CheckVisit()) {
        Visit();
    } else if (game.guestWait() < game.guestWaitMax()) {
        game.AddGuestWait(1, false);
    }
    visitTime = 0;
}

bool GuestManager::CheckVisit() {
    const int n = GetFrontGuestCount();
    if (GetActiveGuestCount() >= n || n <= 0) {
        return false;
    }
    // The count alone is not enough: a guest leaves activeGuest when it starts leaving, while its
    // figure may still be showing, so a slot is free once that figure is inactive.
    for (int i = 0; i < n; ++i) {
        if (!frontGuests[static_cast<size_t>(i)]->guest()->activeSelf()) {
            targetIndex = i;
            return true;
        }
    }
    return false;
}

// Needs a successful CheckVisit just before it, since targetIndex is taken unchecked. A failed
// draw returns before the slot or the line is touched.
void GuestManager::Visit() {
    PlayEffectSound("SFX/VisitGuest");
    const int kind = RandomGuest();
    if (kind < 0) {
        return;
    }
    frontGuests[static_cast<size_t>(targetIndex)]->Spawn(kind);
    GameManager& game = Managers::Game();
    if (game.guestWait() > 0) {
        game.AddGuestWait(-1, false);
    }
    RefreshGuestCountUI();
}

// Packs the allowed kinds at the front of the array and draws among the first `count`. With 0 to 5
// recent and 7 and 9 at the counter, these are 6, 8, 10 and 11, so count is 4. The counter is
// checked separately because a guest may still stand there after six later draws have pushed its
// kind out of the recent list.
int GuestManager::RandomGuest() {
    std::array<int, kGuestKinds> eligible{};
    int count = 0;
    for (int kind = 0; kind < kGuestKinds; ++kind) {
        const bool atCounter =
            std::any_of(activeGuest.begin(), activeGuest.end(),
                        [kind](const GuestController* g) { return g->guestIndex() == kind; });
        if (!CheckRecentGuest(kind) && !atCounter) {
            eligible[static_cast<size_t>(count++)] = kind;
        }
    }
    if (count == 0) {
        engine::log::Error(
            "GuestManager.RandomGuest: every guest kind is either recent or at the counter; nobody comes");
        return -1;
    }
    const int kind = eligible[static_cast<size_t>(engine::Random::Range(0, count))];
    AddRecentGuest(kind);
    return kind;
}

bool GuestManager::CheckRecentGuest(int _index) const {
    return std::find(recentGuests.begin(), recentGuests.end(), _index) != recentGuests.end();
}

void GuestManager::AddRecentGuest(int _guest) {
    // At six entries the oldest goes before the new one is added, so the list stays at six.
    if (static_cast<int>(recentGuests.size()) > kRecentKinds - 1) {
        recentGuests.erase(recentGuests.begin());
    }
    recentGuests.push_back(_guest);
}

// Works in two passes, because the dimming of the others depends on whether a selection remains
// anywhere in the list. If A is selected and B is touched, the first pass deselects A and finds B,
// and the second dims A. A selected guest in RESPAWN is left alone and still counts as a
// selection.
void GuestManager::SetActiveGuest(GuestController* target) {
    if (activeGuest.empty()) {
        return;
    }
    bool selectedRemains = false;
    // Deselecting changes nothing in the list, so a plain walk is safe.
    for (GuestController* guest : activeGuest) {
        if (!guest->IsSelect()) {
            continue;
        }
        if (guest->GetState() != GuestController::State::RESPAWN && guest != target) {
            guest->SetIsSelect(false);
            guest->PlayScaleEffect();
        } else {
            selectedRemains = true;
        }
    }
    for (GuestController* guest : activeGuest) {
        if (guest == target) {
            continue;
        }
        guest->PlayActiveSpeech();
        guest->PlayChangeAlpha(!selectedRemains);
    }
}

void GuestManager::SetActiveGuest() {
    for (GuestController* guest : activeGuest) {
        guest->PlayChangeAlpha(true);
    }
}

bool GuestManager::GetSelectActiveGuest() const {
    return std::none_of(activeGuest.begin(), activeGuest.end(),
                        [](const GuestController* g) { return g->IsSelect(); });
}

void GuestManager::RefreshGuestCountUI() const {
    // The counter is the roof's; without a game screen there is nothing to refresh.
    const GameManager& game = Managers::Game();
    if (HudRoof* roof = game.calls().roof.OnShow()) {
        roof->RefreshWaitUI(game.guestWait(), game.guestWaitMax());
    }
}

// Erasing shifts the later slots down, which is harmless to targetIndex because CheckVisit sets it
// anew before each Visit.
void GuestManager::Forget(const GuestController* guest) {
    std::erase(activeGuest, guest);
    std::erase(frontGuests, guest);
}

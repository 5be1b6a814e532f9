#pragma once

#include <array>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "game/cooking/PenManager.h"
#include "game/state/ITouchHandler.h"

namespace engine {
class BoxCollider2D;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class BurnController;

/// One pan of the grill. Its object carries this, a touch box on the "Pan" layer and the pan's
/// image; its children are "Burn" (the pastry), "Text_Super" and "Text_Mini" (the hidden notices
/// of an instant success and of a double pastry). The pan's place among its siblings is its index.
class PenController : public engine::Behaviour, public ITouchHandler {
public:
    enum class State { IDLE = 0, ANIMATION = 1 };
    /// Index into the "Pan" sprite sheet.
    enum class SpriteState { TURN = 0, IDLE = 1 };
    enum SkillText { Super = 0, Mini = 1 };

    const char* TypeName() const override { return "PenController"; }

    /// Finds the pastry and the notices and takes the pan's position class from `layout`. False
    /// (logged, the pan stays unusable) when the pan has no layout entry or a child is missing.
    bool Init(const PenManager& layout);
    bool initialised() const { return burn != nullptr; }

    /// The touch reaches an idle pan only.
    bool CheckTouch(const engine::RaycastHit2D& hit) override;
    /// Pours dough into the empty pan.
    void ActiveTouch() override;

    /// The flip. Started on the topping: the first half turns the pan on real time, then the pan
    /// runs the second half itself (the topping is hidden half way).
    engine::Routine TurnRoutine();
    void SetPanSprite(SpriteState s);
    /// Rises the notice and hides it again, on the pan.
    void PlayTextNotice(SkillText which);
    int PanIndex() const;
    /// Stops the bake of the pastry in this pan (the pastry was taken off or hidden).
    void StopBake();
    /// The pan as a day's checkpoint keeps it: its pastry's bake state (NONE when empty) and bake
    /// time in milliseconds. A pan caught mid-flip counts as flipped.
    std::pair<int, int> Snapshot() const;
    /// Puts a pastry of `state` baked for `bakeMs` back into an idle, empty pan: dough waits for
    /// its topping, a flipped pastry bakes on. NONE or an unknown state leaves the pan empty.
    void Restore(int state, int bakeMs);

    State state = State::IDLE;
    PenManager::PenType type = PenManager::PenType::Corner;
    BurnController* burn = nullptr;
    engine::BoxCollider2D* penHitbox = nullptr;
    engine::RectTransform* panRect = nullptr;
    engine::Image* penRender = nullptr;
    engine::Vector3 turnRotate{};
    float turnTime = 0;
    float penValue = 0;
    std::array<engine::Text*, 2> skillTexts{};

private:
    engine::Routine TurnBackRoutine();
    engine::Routine BakeRoutine(float value);
    engine::Routine TextNoticeRoutine(engine::Text* text);
    void FinishTurn();

    engine::RoutineHandle bakeHandle;
};

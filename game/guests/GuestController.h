#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineHandle.h"
#include "engine/ui/UIEvent.h"
#include "game/state/ITouchHandler.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class GuestLayer;
class Speech;

/// One order-zone slot and the guest standing in it: the order and the patience of the guest, the
/// touch that selects it, the hand-over and its payment, and its leaving. The slot's drawing is its
/// GuestLayer on the same object; the two talk only through the events below.
class GuestController : public engine::Behaviour, public ITouchHandler {
public:
    enum class State { SPAWN = 0, IDLE = 1, ATTACK = 2, RESPAWN = 3 };

    using SpawnUIFunction = engine::UIEvent<bool>;
    using RenderFunction = engine::UIEvent<int>;
    using BaseFunction = engine::UIEvent<>;
    /// The patience count, the fade and the scale effect are routines of the view.
    using PatientFunction = std::function<engine::Routine(float _valueA, float _valueB)>;
    using FadeFunction = std::function<engine::Routine(int _index, bool _is, float _length)>;
    using ScaleFunction = std::function<engine::Routine(float _length)>;

    const char* TypeName() const override { return "GuestController"; }

    /// Finds the figure and the view of the slot and subscribes the two to each other. Done once,
    /// when the order zone is bound (GuestManager::Init); false when the slot lacks either.
    bool Init();

    /// A new guest of kind `_index` steps into this (free) slot.
    void Spawn(int _index);

    /// The touch reaches this slot's own object.
    bool CheckTouch(const engine::RaycastHit2D& hit) override;
    /// Selects an idle guest at its normal size, deselects an enlarged one.
    void ActiveTouch() override;

    /// Hands over the oldest pastries on the shelf (at most the order) and lets the guest go.
    void Order();
    /// The shelf holds the whole order.
    bool CheckOrder() const;
    /// Patience ran out: a failure, and the guest goes.
    void Attack();
    void ChangeState(State s);
    State GetState() const { return state; }

    /// The give button follows the shelf count (the selected guest, when the count changes).
    void RefreshUI();
    void PlayScaleEffect();
    void PlayActiveSpeech();
    void PlayChangeAlpha(bool _isActive);
    bool CheckOriginScale() const;

    bool IsSelect() const { return isSelect; }
    /// Also puts the order's outlines on the shelf, or takes them away.
    void SetIsSelect(bool value);

    int guestIndex() const { return guestIndex_; }
    /// The figure ("Guest"); shown while a guest occupies the slot.
    engine::GameObject* guest() const { return guest_; }
    GuestLayer* guestUI() const { return guestUI_; }
    Speech* targetSpeech() const;
    int orderNum() const { return orderNum_; }
    float waitTimeMax() const { return waitTimeMax_; }
    const std::vector<engine::GameObject*>& outlineList() const { return outlineList_; }

    // Requests to the view.
    SpawnUIFunction OnSpawnUI;
    SpawnUIFunction OnAlphaUI;
    RenderFunction OnRendering;
    BaseFunction OnCheckOrderUI;
    PatientFunction OnPatientUI;
    FadeFunction OnFadeUI;
    ScaleFunction OnScaleUI;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SettingStatus();
    void SetVisitData();
    void SetSuccessData();
    void SetFailedData();
    void SetExitData();
    void Respawn();
    void PlayOutLineFish();
    void RemoveSpeech();
    void StopPatient();

    engine::Routine SpawnRoutine();
    engine::Routine SpeechRoutine();
    engine::Routine RespawnRoutine();

    State state = State::SPAWN;
    /// The object tagged "GoldCreator": the coins of a hand-over fly from it.
    engine::GameObject* goldCreator = nullptr;
    engine::RectTransform* rectTrans = nullptr;
    int guestIndex_ = 0;
    float waitTime = 0;
    float waitTimeMax_ = 0;
    int orderNum_ = 0;
    engine::GameObject* guest_ = nullptr;
    GuestLayer* guestUI_ = nullptr;
    engine::Weak<Speech> targetSpeech_;
    bool isSelect = false;
    std::vector<engine::GameObject*> outlineList_;

    /// The patience count runs on the view; held here so that leaving ends it at once.
    engine::RoutineHandle patientHandle;
    /// This controller's subscriptions to its view's events.
    int exitToken = 0;
    int orderToken = 0;
    int changeToken = 0;
};

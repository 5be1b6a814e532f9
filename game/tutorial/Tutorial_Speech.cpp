/*
 * Types one script line into the tutorial panel and turns the player's taps into calls on the
 * tutorial manager. Init binds the widgets, stores the text and starts Typing, which in turn
 * starts Talking to move the mouth beside it. The two routines and the tap handler share isText:
 * Typing clears it when the typing time is up, which ends the mouth loop and lets a tap through to
 * ChangeEvent. The text tween and the waits run on real time, so a halted game clock does not hold
 * a line up.
 */
#include "game/tutorial/Tutorial_Speech.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/ResourceManager.h"
#include "game/present/Util.h"
#include "game/present/effects/ExtensionText.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameCalls.h"
#include "game/state/Managers.h"
#include "game/tutorial/TutorialManager.h"

namespace {

constexpr const char* kSpeakerStill = "Sprites/Tutorial/Speaker:Still";
constexpr const char* kSpeakerTalk = "Sprites/Tutorial/Speaker:Talk";
/// Seconds between two mouth movements while a line types.
constexpr float kMouthBeat = 0.125f;

}  // namespace

// Init and SetSpeakerRight both come through here, and whichever runs first does the work. The
// template places must be read before any mirroring: read again later, a mirrored place would be
// taken for the template's.
void Tutorial_Speech::BindOnce() {
    if (bound) {
        return;
    }
    bound = true;
    Bind<engine::Text, Texts>();
    Bind<ExtensionText, ExtensionTexts>();
    Bind<engine::Button, Buttons>();
    Bind<engine::GameObject, Objects>();
    if (auto* script = Get<ExtensionText>(ExtensionTexts::Text_Script)) {
        script->m_DisableWordWrap = true;
    }
    BindEvent(GetButton(Buttons::Btn_Speech), this, &Tutorial_Speech::OnClickSpeech);
    BindEvent(GetButton(Buttons::Btn_Skip), this, &Tutorial_Speech::OnClickSkip);
    SetActiveTable(false);
    if (engine::GameObject* speaker = Util::FindChild(gameObject(), "Img_Speaker", true)) {
        speakerX = speaker->transform()->anchoredPosition().x;
    }
    if (engine::Button* skip = GetButton(Buttons::Btn_Skip)) {
        skipX = skip->transform()->anchoredPosition().x;
    }
}

void Tutorial_Speech::Init(std::string_view text) {
    BindOnce();
    // An owned copy, since the caller's view need not outlive this call.
    targetScript = std::string(text);
    // Ends the previous line's routines first. If a new line came 0.6 s into the old one, the old
    // Typing would otherwise clear isText 0.4 s into the new line and let a tap through early.
    engine::StopAllRoutines(this);
    engine::StartRoutine(this, Typing());
}

void Tutorial_Speech::NameChangeInit(std::string_view text) {
    Init(text);
    // Init leaves the name tag alone, but it has to run first because it binds the tag.
    if (engine::Text* name = GetText(Texts::Text_Name)) {
        name->SetText(kUnknownName);
    }
}

void Tutorial_Speech::SetActiveTable(bool isActive) {
    if (engine::GameObject* table = GetObject(Objects::Table)) {
        table->SetActive(isActive);
    }
}

void Tutorial_Speech::SetSpeakerRight(bool right) {
    BindOnce();
    const float width = transform()->rect().width;
    // Mirrors from the stored template place, not the current one, so repeated calls with the same
    // side give the same result. With a width of 1000 and a place of 200, right gives 800 and left
    // gives 200 again.
    const auto place = [&](engine::RectTransform* rect, float x) {
        const engine::Vector2 at = rect->anchoredPosition();
        rect->SetAnchoredPosition({right ? width - x : x, at.y});
    };
    if (engine::GameObject* speaker = Util::FindChild(gameObject(), "Img_Speaker", true)) {
        place(speaker->transform(), speakerX);
        const engine::Vector3 scale = speaker->transform()->localScale();
        // The sign is set on the absolute value, so the facing depends on `right` alone and not on
        // how the speaker was turned before.
        speaker->transform()->SetLocalScale(
            {right ? -std::abs(scale.x) : std::abs(scale.x), scale.y, scale.z});
    }
    if (engine::Button* skip = GetButton(Buttons::Btn_Skip)) {
        place(skip->transform(), skipX);
    }
}

engine::Routine Tutorial_Speech::Typing() {
    // Set before Talking starts: its loop tests the flag first and would end at once on the still
    // face.
    isText = true;
    engine::GameObject* next = Util::FindChild(gameObject(), "Img_Next", true);
    if (next) {
        next->SetActive(false);
    }
    if (auto* script = Get<ExtensionText>(ExtensionTexts::Text_Script)) {
        script->SetText("");
        engine::tween::TextTo(script, targetScript, kTypingSeconds)
            .SetEase(engine::Ease::Linear)
            .SetUpdate(true);
    }
    if (auto* face = Util::FindChild<engine::Image>(gameObject(), "Img_Speaker", true)) {
        engine::StartRoutine(this, Talking(face));
    }
    // The same length as the text tween, so short and long lines alike take one second.
    co_await engine::WaitForSecondsRealtime(kTypingSeconds);
    isText = false;
    if (next) {
        next->SetActive(true);  // the line is all there: a tap goes on
    }
}

// Alternates the two sprites once per beat, beginning with the talking one. It notices the cleared
// isText only after its current wait, so the mouth may close up to one beat after the line is
// complete.
engine::Routine Tutorial_Speech::Talking(engine::Image* face) {
    const ResourceManager& resources = Managers::Resource();
    const engine::Sprite* still = resources.Load<engine::Sprite>(kSpeakerStill);
    const engine::Sprite* talk = resources.Load<engine::Sprite>(kSpeakerTalk);
    bool open = false;
    while (isText) {
        open = !open;
        face->SetSprite(open ? talk : still);
        co_await engine::WaitForSecondsRealtime(kMouthBeat);
    }
    // The loop can end on the open mouth, so the still face is put back here.
    face->SetSprite(still);
}

void Tutorial_Speech::OnClickSpeech() {
    if (isText) {
        return;  // a line cannot be skipped by tapping fast
    }
    PlayEffectSound("SFX/NormalButtonDown");
    Managers::Tutorial().ChangeEvent(this);
}

void Tutorial_Speech::OnClickSkip() {
    // Asks first; the popup's 건너뛰기 skips.
    PlayEffectSound("SFX/NormalButtonDown");
    Managers::Calls().screens.Call(&GameScreens::ShowPopup, "Popup_SkipTutorial");
}

void Tutorial_Speech::OnDisable() {
    // The typing ends where it would have (its routines stop with the panel).
    if (auto* script = Get<ExtensionText>(ExtensionTexts::Text_Script)) {
        engine::tween::Complete(script);
    }
}

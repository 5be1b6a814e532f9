/*
 * Plays the game's UI effects frame by frame and checks what a player would see at chosen moments:
 * alarm banners, pooled floaters, popup scaling, non-breaking text, the colour-cycling outline and
 * the tween routines. A test builds its object through ui() or directly in the scene, starts the
 * effect with Init, Play, SetActive or StartRoutine, then moves time on with h and reads back
 * text, colour, position or scale. Timed checks fall partway through an effect and again shortly
 * after its end, so changing a duration in an effect means moving the matching steps here. Objects
 * that remove themselves are watched through weak handles, while pooled ones are read again after
 * they finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/resource/Resources.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/present/ResourceManager.h"
#include "game/present/effects/ColoringOutLine.h"
#include "game/present/effects/ExtensionText.h"
#include "game/present/effects/GetEffect.h"
#include "game/present/effects/GiveEffect.h"
#include "game/present/effects/PopupAnimation.h"
#include "game/present/effects/UIEffect.h"
#include "game/state/Poolable.h"
#include "game/views/effects/Alarm.h"
#include "tests/game/screens/ScreensFixture.h"

using engine::GameObject;
using engine::Image;
using engine::Text;

namespace {

using EffectsTest = ScreensTest;

// Searches the whole subtree under the root. Null stands for either case: no object of that name,
// or an object without a Text.
Text* FindText(GameObject* root, const char* name) {
    GameObject* go = root->FindDeep(name);
    return go ? go->GetComponent<Text>() : nullptr;
}

// An empty name means the root's own Image, which is how the alarm tests reach the banner itself
// rather than a child of it.
Image* FindImage(GameObject* root, const char* name) {
    GameObject* go = name[0] ? root->FindDeep(name) : root;
    return go ? go->GetComponent<Image>() : nullptr;
}

// Hands out the address of the sprite inside the loaded sheet, so comparing it with an icon's
// sprite checks identity, not looks. The index is not range-checked and must exist in the sheet.
const engine::Sprite* Goods(int index) {
    return &engine::Resources::LoadSpriteSheet("Sprites/UI/Icon/UI_Icon_Goods")->sprites[index];
}

}  // namespace

// Only the three reward types carry an amount and an icon. The amount is grouped by thousands, so
// 1500 must read "1,500" inside the sentence.
TEST_F(EffectsTest, AlarmShowsTheTextOfItsTypeAndTheCurrencyIconOfARewardOnly) {
    struct Case {
        Define::AlarmType type;
        int amount;
        std::string text;
        int icon;  // index in the goods sheet, -1 when hidden
    };
    // A row's icon number does two jobs: -1 expects Img_Icon to be inactive, while 0, 1 or 2
    // expects it active with that sprite of the goods sheet.
    const Case cases[] = {
        {Define::AlarmType::Guest_Visit, 0, "손님이 방문했습니다.", -1},
        {Define::AlarmType::Guest_Exit, 0, "손님이 떠났습니다.", -1},
        {Define::AlarmType::NotEnough_Gold, 0, "붕어금화가 부족합니다.", -1},
        {Define::AlarmType::NotEnough_Gem, 0, "붕어보석이 부족합니다.", -1},
        {Define::AlarmType::NotEnough_Gas, 0, "화력가스가 부족합니다.", -1},
        {Define::AlarmType::GetReward_Gold, 1500, "붕어금화 1,500개를 획득했습니다.", 0},
        {Define::AlarmType::GetReward_Gem, 30, "붕어보석 30개를 획득했습니다.", 1},
        {Define::AlarmType::GetReward_Gas, 5, "화력가스 5개를 획득했습니다.", 2},
        {Define::AlarmType::RepairSkill_Max, 0, "이미 최고 레벨을 달성했습니다.", -1},
        {Define::AlarmType::ADLoadFailed, 0, "지금 볼 수 있는 광고가 없습니다. 잠시 후 다시 시도해 주세요.",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Alarm* alarm = ui().MakeAlarm();
        ASSERT_NE(alarm, nullptr);
        alarm->Init(c.type, c.amount);
        EXPECT_EQ(alarm->gameObject()->parent(), ui().AlarmRoot());
        EXPECT_EQ(alarm->transform()->sizeDelta().y, 110);
        EXPECT_EQ(FindText(alarm->gameObject(), "Text_Alarm")->text(), c.text);
        Image* icon = FindImage(alarm->gameObject(), "Img_Icon");
        EXPECT_EQ(icon->gameObject()->activeSelf(), c.icon >= 0);
        if (c.icon >= 0) {
            EXPECT_EQ(icon->sprite(), Goods(c.icon));
            EXPECT_EQ(icon->transform()->sizeDelta(), engine::Vector2(96, 96));
        }
    }
}

// Both banners are made before any frame runs, so they share one timeline: half faded and half
// risen at 0.75 s, destroyed by 1.55 s.
TEST_F(EffectsTest, AlarmsOfOneFrameFadeAndRiseTogetherThenRemoveThemselves) {
    Alarm* first = ui().MakeAlarm();
    Alarm* second = ui().MakeAlarm();
    first->Init(Define::AlarmType::Guest_Visit);
    second->Init(Define::AlarmType::GetReward_Gas, 3);
    // Weak handles, because the banners destroy themselves during the test and the plain pointers
    // must not be used after that.
    engine::Weak<GameObject> a(first->gameObject()), b(second->gameObject());
    // Taken after Init, since the banner's type decides the row it starts in; the rise is measured
    // from there.
    const float startY[] = {first->transform()->localPosition().y, second->transform()->localPosition().y};

    h.StepSeconds(0.75f);
    int k = 0;
    for (Alarm* alarm : {first, second}) {
        const float start = startY[k++];
        EXPECT_NEAR(FindImage(alarm->gameObject(), "")->color().a, 0.5f, 0.03f);
        EXPECT_NEAR(FindText(alarm->gameObject(), "Text_Alarm")->color().a, 0.5f, 0.03f);
        EXPECT_NEAR(alarm->transform()->localPosition().y - start, Alarm::kRise / 2, 4);
    }
    // The icon has to fade along with the background and the text. Only the second banner is a
    // reward, so only it has an icon to check.
    EXPECT_NEAR(FindImage(second->gameObject(), "Img_Icon")->color().a, 0.5f, 0.03f);

    h.StepSeconds(0.8f);
    EXPECT_FALSE(a.Get());
    EXPECT_FALSE(b.Get());
    EXPECT_EQ(ui().AlarmRoot()->childCount(), 0);
}

// One banner is added every 0.3 s, so earlier ones are still on show and hold their rows. Guest
// notices fill three rows downward from guestY, the others start at 0, and a fourth guest notice
// pushes out the oldest.
TEST_F(EffectsTest, BannersShowingTogetherTakeRowsOfTheirOwnAndTheGuestNoticesStandUnderTheRoof) {
    const float guestY = Alarm::kGuestRowY, step = Alarm::kRowStep;
    struct Case {
        Define::AlarmType type;
        float y;        // where it stands when made
        int gone = -1;  // the banner made before that it replaces, -1 for none
    };
    // The order matters. The gold warning between the guest notices takes none of their rows, so
    // the next visit lands at guestY - 2 * step; the last banner goes to -step because that
    // warning, 0.9 s old by then, still holds 0.
    const Case cases[] = {
        {Define::AlarmType::Guest_Visit, guestY},
        {Define::AlarmType::Guest_Exit, guestY - step},
        {Define::AlarmType::NotEnough_Gold, 0},  // other banners have rows of their own
        {Define::AlarmType::Guest_Visit, guestY - 2 * step},
        {Define::AlarmType::Guest_Visit, guestY, 0},  // all three rows held: the oldest goes
        {Define::AlarmType::GetReward_Gem, -step},
    };
    std::vector<engine::Weak<GameObject>> made;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        Alarm* alarm = ui().MakeAlarm();
        alarm->Init(c.type, 10);
        made.emplace_back(alarm->gameObject());
        // Checked before time moves, because the banner starts rising with the next frames and
        // would no longer stand exactly on its row.
        EXPECT_FLOAT_EQ(alarm->transform()->anchoredPosition().y, c.y);
        h.StepSeconds(0.3f);  // the ones made before have risen a little
        if (c.gone >= 0) {
            EXPECT_FALSE(made[static_cast<size_t>(c.gone)].Get()) << "the oldest notice gave its row up";
        }
        // No two banners on show overlap.
        std::vector<float> ys;
        for (int k = 0; k < ui().AlarmRoot()->childCount(); ++k) {
            GameObject* child = ui().AlarmRoot()->GetChild(k);
            // A banner that has been replaced may not count here, or it would seem to overlap the
            // one that took its row.
            if (child->IsAlive()) {
                ys.push_back(child->transform()->anchoredPosition().y);
            }
        }
        for (size_t a = 0; a < ys.size(); ++a) {
            for (size_t b = a + 1; b < ys.size(); ++b) {
                // 110 is the banner height that the first alarm test checks, so centres at least
                // that far apart cannot overlap.
                EXPECT_GE(std::abs(ys[a] - ys[b]), 110) << ys[a] << " and " << ys[b];
            }
        }
    }
    // Once they have gone, the first row is free again.
    h.StepSeconds(Alarm::kShowTime + 0.1f);
    Alarm* later = ui().MakeAlarm();
    later->Init(Define::AlarmType::Guest_Exit);
    EXPECT_FLOAT_EQ(later->transform()->anchoredPosition().y, guestY);
}

// The floater is about 25 up after 0.4 s and back in its pool by 0.85 s. It must return with its
// local position at zero, or the next use would start from where the last one ended.
TEST_F(EffectsTest, GoldFloaterRisesThenGoesBackToItsPoolAndBindsOnlyOnce) {
    GameObject* spawn = GameObject::Create("GetEffectSpawn", ui().SceneRoot()->transform());
    GetEffect* effect = ui().MakeSubItem<GetEffect>(spawn->transform());
    ASSERT_NE(effect, nullptr);
    effect->Play(25);
    EXPECT_TRUE(effect->isInit);
    EXPECT_EQ(FindText(effect->gameObject(), "Text_GetGold")->text(), "+25");

    h.StepSeconds(0.4f);
    EXPECT_NEAR(effect->transform()->localPosition().y, 25, 3);
    h.StepSeconds(0.45f);
    EXPECT_FALSE(effect->gameObject()->activeSelf());
    EXPECT_FALSE(effect->gameObject()->GetComponent<Poolable>()->isUsing);
    EXPECT_EQ(effect->transform()->localPosition(), engine::Vector3(0, 0, 0));

    GetEffect* again = ui().MakeSubItem<GetEffect>(spawn->transform());
    EXPECT_EQ(again, effect);  // the pool hands back the same copy
    again->Play(140);
    // The reused copy must still reach its label on a second Play, with the new amount replacing
    // "+25".
    EXPECT_EQ(FindText(again->gameObject(), "Text_GetGold")->text(), "+140");
}

// Fading leaves the pooled image at alpha 0, so Play has to restore it; otherwise every reuse
// would be invisible.
TEST_F(EffectsTest, GiveFloaterFadesAsItRisesAndAReusedCopyStartsOpaque) {
    GameObject* spawn = GameObject::Create("GiveEffectSpawn", ui().SceneRoot()->transform());
    GiveEffect* effect = ui().MakeSubItem<GiveEffect>(spawn->transform());
    effect->Play();
    // This pointer stays usable to the end of the test because the floater is switched off and
    // reused, not destroyed.
    Image* burst = FindImage(effect->gameObject(), "Img_Effect");
    h.StepSeconds(0.65f);
    EXPECT_NEAR(effect->transform()->localPosition().y, 50, 4);
    EXPECT_LT(burst->color().a, 0.9f);
    EXPECT_GT(burst->color().a, 0.1f);
    h.StepSeconds(0.7f);
    EXPECT_FALSE(effect->gameObject()->activeSelf());
    EXPECT_EQ(burst->color().a, 0);

    GiveEffect* again = ui().MakeSubItem<GiveEffect>(spawn->transform());
    ASSERT_EQ(again, effect);
    again->Play();
    h.Step();
    // One frame into the second Play the fade has barely begun, hence a bound just under 1 rather
    // than exactly 1.
    EXPECT_GT(burst->color().a, 0.95f);
}

TEST_F(EffectsTest, LoopingPopupAnimationReplaysOnEveryShowAlsoWhileTheDayIsPaused) {
    GameObject* popup = GameObject::Create("Popup_Test", ui().PopupRoot()->transform());
    // Hidden before the component is added, so that the first show happens inside the loop, after
    // the settings are in place.
    popup->SetActive(false);
    auto* anim = popup->AddComponent<PopupAnimation>();
    anim->animations = PopupAnimation::Animations::Outback;
    anim->startScale = {0.5f, 0.5f};
    anim->targetScale = {1, 1};
    anim->animationTime = 0.3f;
    anim->isLoop = true;
    // With game time stopped, the scale can only move if the animation runs on unscaled time, as a
    // popup over a paused day needs.
    engine::Time::SetTimeScale(0);

    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        popup->SetActive(true);
        // No frame has run since SetActive, so the start scale must be applied at once; otherwise
        // the popup would flash at full size. On the second pass this also proves the replay,
        // since the first left the scale at 1.
        EXPECT_EQ(popup->transform()->localScale().x, 0.5f);
        h.Step(3);
        float mid = popup->transform()->localScale().x;
        EXPECT_GT(mid, 0.5f);
        h.StepSeconds(0.35f);
        EXPECT_FLOAT_EQ(popup->transform()->localScale().x, 1);
        popup->SetActive(false);
    }
}

// Here the popup is active from the start and its settings are filled in before the first frame,
// which is when the animation begins. The second object leaves its animation kind at the default
// and must stay at scale 1.
TEST_F(EffectsTest, PopupAnimationWithoutLoopPlaysOnceAndNoneLeavesTheScale) {
    GameObject* once = GameObject::Create("Popup_Once", ui().PopupRoot()->transform());
    auto* anim = once->AddComponent<PopupAnimation>();
    anim->animations = PopupAnimation::Animations::Outback;
    anim->targetScale = {1, 1};
    anim->animationTime = 0.2f;
    GameObject* still = GameObject::Create("Popup_Still", ui().PopupRoot()->transform());
    still->AddComponent<PopupAnimation>()->targetScale = {1, 1};

    h.Step();
    EXPECT_LT(once->transform()->localScale().x, 0.5f);
    h.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(once->transform()->localScale().x, 1);
    once->SetActive(false);
    once->SetActive(true);
    h.Step();
    EXPECT_FLOAT_EQ(once->transform()->localScale().x, 1);  // shown again: no replay
    EXPECT_EQ(still->transform()->localScale(), engine::Vector3(1, 1, 1));
}

// With the flag on, each space becomes U+00A0, where a line cannot break, while an explicit
// newline is kept so that intended breaks survive.
TEST_F(EffectsTest, ExtensionTextKeepsSpacesFromBreakingLinesOnlyWhenAsked) {
    GameObject* go = GameObject::Create("Text_Order", ui().SceneRoot()->transform());
    auto* text = go->AddComponent<ExtensionText>();
    text->SetText("a b");
    EXPECT_EQ(text->text(), "a b");
    text->m_DisableWordWrap = true;
    text->SetText("붕어빵 세 개 주세요");
    EXPECT_EQ(text->text(), "붕어빵\u00A0세\u00A0개\u00A0주세요");
    text->SetText("a\nb");
    EXPECT_EQ(text->text(), "a\nb");
}

// The text "a b" must come out with U+00A0, which needs the flag to be in force by the time the
// text is applied.
TEST_F(EffectsTest, ExtensionTextReadsTheTextSettingsOfItsTemplateWithTheFlagFirst) {
    nlohmann::json settings = {{"m_DisableWordWrap", true}, {"text", "a b"}, {"fontSize", 40}};
    auto component = engine::ComponentRegistry::Make("ExtensionText");
    ASSERT_NE(component, nullptr);
    // A context with nothing to look up. Defer runs its function immediately, so no work is left
    // waiting when Read returns.
    struct NoContext : engine::TemplateContext {
        GameObject* root() const override { return nullptr; }
        GameObject* FindByPath(std::string_view) const override { return nullptr; }
        void Defer(std::function<void()> fn) override { fn(); }
    } ctx;
    ASSERT_TRUE(engine::ComponentRegistry::Read("ExtensionText", *component, settings, ctx));
    auto& text = static_cast<ExtensionText&>(*component);
    EXPECT_TRUE(text.m_DisableWordWrap);
    EXPECT_EQ(text.fontSize(), 40);
    EXPECT_EQ(text.text(), "a\u00A0b");
}

TEST_F(EffectsTest, ColoringOutlinePicksAFullStrengthHueTenTimesASecondOfGameTime) {
    GameObject* go = GameObject::Create("Outline", ui().SceneRoot()->transform());
    auto* image = go->AddComponent<Image>();
    go->AddComponent<ColoringOutLine>();
    // A pure hue has one channel at full, one at zero and full opacity. White, grey or a
    // washed-out colour fails.
    auto strong = [](engine::Color c) {
        float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        return hi == 1 && lo == 0 && c.a == 1;
    };
    EXPECT_TRUE(strong(image->color()));

    int changes = 0;
    engine::Color last = image->color();
    for (int i = 0; i < 60; ++i) {  // one second
        h.Step();
        if (!(image->color() == last)) {
            ++changes;
            EXPECT_TRUE(strong(image->color()));
            last = image->color();
        }
    }
    // Counts visible changes, not picks. At ten picks a second the count cannot pass 10, and the
    // lower bound leaves room for a pick that falls just outside the window or repeats the colour
    // before it.
    EXPECT_GE(changes, 8);
    EXPECT_LE(changes, 10);

    engine::Time::SetTimeScale(0);
    // Thirty frames are half a second, enough for about five picks if the outline ignored the time
    // scale.
    h.Step(30);
    EXPECT_TRUE(image->color() == last);
}

TEST_F(EffectsTest, UIEffectRoutinesEndWhereTheirTweensEnd) {
    // An empty behaviour, needed only as the owner the routines are started on.
    struct Runner : engine::Behaviour {};
    GameObject* host = GameObject::Create("Host", ui().SceneRoot()->transform());
    auto* runner = host->AddComponent<Runner>();
    GameObject* mover = GameObject::Create("Mover", ui().SceneRoot()->transform());
    auto* label = GameObject::Create("Label", ui().SceneRoot()->transform())->AddComponent<Text>();
    label->SetText("0");

    auto local = engine::StartRoutine(
        runner, UIEffect::LocalMove(mover, {0, 50, 0}, engine::Ease::Linear, 0.5f, false));
    auto upper = engine::StartRoutine(
        runner, UIEffect::UpperText(label, "1,250", 0.25f, true, engine::ScrambleMode::Numerals));
    // At 0.3 s the 0.25 s text routine is over and the 0.5 s move is not, so the mover must still
    // be shown. At 0.55 s it has arrived and is hidden.
    h.StepSeconds(0.3f);
    EXPECT_FALSE(upper.IsRunning());
    EXPECT_EQ(label->text(), "1,250");
    EXPECT_TRUE(mover->activeSelf());
    h.StepSeconds(0.25f);
    EXPECT_FALSE(local.IsRunning());
    EXPECT_EQ(mover->transform()->localPosition(), engine::Vector3(0, 50, 0));
    EXPECT_FALSE(mover->activeSelf());

    GameObject* coin = GameObject::Create("Coin", ui().SceneRoot()->transform());
    engine::Vector3 start = coin->transform()->position();
    auto around = engine::StartRoutine(runner, UIEffect::LinearAround(coin->transform(), 0.5f, 1, 0.25f));
    h.StepSeconds(0.3f);
    EXPECT_FALSE(around.IsRunning());
    engine::Vector3 end = coin->transform()->position();
    // The end point is only bounded: at most 1 from the start on either axis, twice the 0.5 passed
    // in, plus a little for rounding.
    EXPECT_LE(std::abs(end.x - start.x), 1.0001f);
    EXPECT_LE(std::abs(end.y - start.y), 1.0001f);

    // Starts from wherever the previous routine left the coin, so only the destination is checked.
    // It is read as a world position, unlike the local one of LocalMove.
    auto move = engine::StartRoutine(
        runner, UIEffect::Move(coin->transform(), {2, 3, 0}, engine::Ease::InQuad, 0.25f));
    h.StepSeconds(0.3f);
    EXPECT_FALSE(move.IsRunning());
    EXPECT_NEAR(coin->transform()->position().x, 2, 1e-4);
    EXPECT_NEAR(coin->transform()->position().y, 3, 1e-4);
}

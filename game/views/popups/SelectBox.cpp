/*
 * Shows one offered cart skill, turns its description template into coloured lines, and applies a
 * level of it on request. `Init` must run first, since it binds the parts and gives the box its
 * size; `SetSkill` then supplies the skill that the getters and `ActivateSkill` work on.
 * `ClearBlinder` covers and locks the box, and `Reveal` opens that cover again. Unlocking the
 * button is left to the caller.
 */
#include "game/views/popups/SelectBox.h"

#include "engine/text/NetFormat.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/present/SpriteManager.h"
#include "game/present/lang/TitleText.h"
#include "game/skills/SkillManager.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/state/SaveData.h"

namespace {

constexpr const char* kBenefitColor = "FFFAC2";
constexpr const char* kDrawbackColor = "8FA0EB";

// The search resumes behind each inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, because an empty text is found at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
        text.replace(p, from.size(), to);
    }
    return text;
}

// The texts carry a line break as two characters, a backslash and an n; here they become one real
// newline.
std::string WithLineBreaks(const std::string& text) {
    return ReplaceAll(text, "\\n", "\n");
}

// Without a day, or without an entry for the skill, the level is 0. The lookup uses `find`, so
// asking for a level never adds an entry.
int LevelToday(int index) {
    const SaveData* day = Managers::Game().SaveData();
    if (!day) {
        return 0;
    }
    auto it = day->selectSkillDict.find(index);
    return it == day->selectSkillDict.end() ? 0 : it->second;
}

// A power as the description shows it: × 100 where the label keeps a fraction, short form, with
// the line's sign in front.
std::string PowerText(const CartSkill& skill, bool isPlus, const std::string& sign) {
    float value = isPlus ? skill.plusPower : skill.minusPower;
    // A plus power of 0.25 becomes 25 when this check holds; with the sign "+" it is then shown as
    // "+25" in the benefit colour.
    if (DataManager::CheckFloaterData(skill, isPlus)) {
        value *= 100;
    }
    return Util::ChangeColorWord(isPlus ? kBenefitColor : kDrawbackColor, sign + engine::FloatText(value));
}

}  // namespace

void SelectBox::Init() {
    Bind<engine::Button, Buttons>();
    Bind<engine::Image, Images>();
    Bind<engine::Text, Texts>();
    // `SelectBox` is bound both as a button and as a rectangle: the first is used to lock it, the
    // second to size it.
    Bind<engine::RectTransform, Rects>();
    SetOutline(false);
}

void SelectBox::SetOutline(bool _isCheck) {
    engine::Image* frame = GetImage(Images::Img_OutLine);
    if (!frame) {
        return;
    }
    // `ClearBlinder` copies the box's size to the cover, so the box has to have taken the frame's
    // size by then; the call in `Init` sees to that.
    if (engine::RectTransform* box = GetRectTransform(Rects::SelectBox)) {
        const engine::Rect picture = frame->transform()->rect();
        box->SetSizeDelta({picture.width, picture.height});
    }
    frame->SetSprite(Managers::Sprite().Get("SkillBoxes", _isCheck ? 1 : 0));
}

// Only the pointer is kept, so the skill must outlive its use here. Null makes the getters return
// empty results and `ActivateSkill` do nothing, but the level and icon shown before stay. The
// level is read once and does not follow a later `ActivateSkill`.
void SelectBox::SetSkill(const CartSkill* _skill) {
    skill = _skill;
    if (!skill) {
        return;
    }
    if (engine::Text* level = GetText(Texts::Text_Level)) {
        level->SetText(engine::Format("Lv.{0} / {1}", LevelToday(skill->index), skill->maxLevel));
    }
    if (engine::Image* icon = GetImage(Images::Img_Icon)) {
        icon->SetSprite(Managers::Sprite().Get("Icon_Cart", skill->index));
    }
}

std::string SelectBox::GetSkillName() const {
    return skill ? title_text::Name(*skill) : std::string();
}

std::vector<std::string> SelectBox::GetSkillDescription() const {
    return skill ? DescriptionLines(*skill) : std::vector<std::string>{};
}

// A '+' wins even when a '-' stands before it: "A-B +{0}" gives 4, not 1. The result is a byte
// offset, as `DescriptionLines` needs for indexing and erasing.
int SelectBox::GetUnitIndex(const std::string& line) {
    size_t p = line.find('+');
    if (p == std::string::npos) {
        p = line.find('-');
    }
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Each line is formatted on its own, with the plus power as {0} and the minus power as {1}. An
// empty description still gives one line, and a trailing line break gives an empty last one.
std::vector<std::string> SelectBox::DescriptionLines(const CartSkill& skill) {
    const std::string text = WithLineBreaks(title_text::Description(skill));
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const int p = GetUnitIndex(line);
        if (p < 0) {
            lines.push_back(engine::Format(line, PowerText(skill, true, ""), PowerText(skill, false, "")));
        } else {
            // The sign moves into the coloured number: both values carry it, and it leaves its place.
            const std::string sign(1, line[static_cast<size_t>(p)]);
            std::string shown =
                engine::Format(line, PowerText(skill, true, sign), PowerText(skill, false, sign));
            // For "Speed +{0}%" the sign is at 6. Formatting yields "Speed ++25%" with "+25"
            // coloured, and erasing index 6 leaves "Speed +25%". The index was measured before
            // formatting, so the sign has to stand before the first placeholder.
            shown.erase(static_cast<size_t>(p), 1);
            lines.push_back(std::move(shown));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

std::string SelectBox::GetSkillTooltip() const {
    return skill ? WithLineBreaks(title_text::Tip(*skill)) : std::string();
}

engine::Button* SelectBox::GetSelectBoxButton() const {
    return GetButton(Buttons::SelectBox);
}

void SelectBox::ActivateSkill() const {
    if (!skill) {
        return;
    }
    auto& handlers = Managers::Skill().skillHandlerDict;
    auto it = handlers.find(skill->index);
    // A skill without a handler, or with an empty one, is passed over silently.
    if (it == handlers.end() || !it->second) {
        return;
    }
    // The handler is given this skill before it is activated, so that it does not act on one set
    // earlier.
    it->second->SetSkill(*skill);
    it->second->Activate();
}

void SelectBox::ClearBlinder() {
    engine::RectTransform* blinder = GetRectTransform(Rects::Blinder);
    engine::RectTransform* box = GetRectTransform(Rects::SelectBox);
    if (blinder && box) {
        // A reveal still running would go on shrinking the cover after its size has been restored,
        // so it is stopped first.
        engine::tween::Kill(blinder);
        blinder->SetSizeDelta({box->rect().width, box->rect().height});
    }
    if (engine::Button* button = GetSelectBoxButton()) {
        button->SetInteractable(false);
        if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
            // Turning off the raycast as well keeps taps from reaching the button at all, besides
            // its not being interactable.
            image->SetRaycastTarget(false);
        }
    }
}

// Needs the full cover left by `ClearBlinder`. Only the height changes, and evenly: a cover 400
// high is at 200 after half a second. The tween ignores the stopped day clock, and its end does
// not unlock the button.
void SelectBox::Reveal() {
    if (engine::RectTransform* blinder = GetRectTransform(Rects::Blinder)) {
        engine::tween::SizeDelta(blinder, {blinder->sizeDelta().x, 0}, kRevealTime)
            .SetEase(engine::Ease::Linear)
            .SetUpdate(true);
    }
}

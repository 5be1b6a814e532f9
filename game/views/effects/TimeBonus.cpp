/*
 * Shows one gain or loss of seconds: the sign text and two matching colours follow the outcome,
 * then a shared rise routine takes over. Play binds on demand, so it works without an earlier
 * Init.
 */
#include "game/views/effects/TimeBonus.h"

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "game/present/Util.h"
#include "game/present/effects/GetEffect.h"
#include "game/present/lang/Strings.h"

void TimeBonus::Init() {
    Bind<engine::Text, Texts>();
    isInit = true;
}

std::string TimeBonus::BonusText(float seconds, bool isSuccess) {
    return TrF(isSuccess ? "stand.time_bonus" : "stand.time_penalty", seconds);
}

void TimeBonus::Play(float _timer, bool _isSuccess) {
    if (!isInit) {
        Init();
    }
    // A missing label skips only the text and colours; the rise below starts anyway.
    if (engine::Text* text = GetText(Texts::Text_TimeBonus)) {
        text->SetText(BonusText(_timer, _isSuccess));
        text->SetColor(Util::hexToColor(_isSuccess ? "E2FF7B" : "D33A3E"));
        if (auto* outline = text->gameObject()->GetComponent<engine::Outline>()) {
            outline->SetEffectColor(Util::hexToColor(_isSuccess ? "3B8110" : "86264F"));
        }
    }
    engine::StartRoutine(this, GetEffect::Rise(*this));
}

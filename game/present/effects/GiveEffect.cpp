#include "game/present/effects/GiveEffect.h"

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Waits.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/present/ResourceManager.h"
#include "game/present/UiLinks.h"

void GiveEffect::Init() {
    Bind<engine::Image, Images>();
    isInit = true;
}

void GiveEffect::Play() {
    if (!isInit) {
        Init();
    }
    engine::StartRoutine(this, Rise());
}

engine::Routine GiveEffect::Rise() {
    engine::tween::LocalMoveY(transform(), kRise, kRiseTime).SetRelative().SetEase(engine::Ease::Linear);
    if (engine::Image* image = GetImage(Images::Img_Effect)) {
        // A pooled copy comes back faded: each rise starts from full opacity.
        engine::Color c = image->color();
        c.a = 1;
        image->SetColor(c);
        engine::tween::Fade(image, 0, kRiseTime);
    }
    co_await engine::WaitForSeconds(kRiseTime);
    // A rise begun between frames still has its last step to come: end it before going home.
    engine::tween::Kill(transform());
    transform()->SetLocalPosition({0, 0, 0});
    UiLinks::Resource().Destroy(gameObject());
}

/*
 * Blinks a failure picture and then destroys its own object. Init starts the fade and a routine
 * that waits for both loops, 2 * 0.4 s, before it calls Close; calling Close earlier cuts the
 * flash short.
 */
#include "game/views/effects/Effect_Failed.h"

#include "engine/core/GameObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/present/ResourceManager.h"
#include "game/present/UiLinks.h"

void Effect_Failed::Init() {
    Bind<engine::Image, Images>();
    if (engine::Image* picture = GetImage(Images::Img_Failed)) {
        engine::tween::Fade(picture, 0, kBlinkTime).SetEase(engine::Ease::Linear).SetLoops(2);
    }
    engine::StartRoutine(this, FlashRoutine());
}

engine::Routine Effect_Failed::FlashRoutine() {
    co_await engine::WaitForSeconds(2 * kBlinkTime);
    Close();
}

void Effect_Failed::Close() {
    engine::Image* picture = GetImage(Images::Img_Failed);
    if (picture) {
        engine::tween::Complete(picture);
    }
    engine::StopAllRoutines(this);
    if (picture) {
        // Follows the completion of the tween, which would otherwise put its own end alpha on the
        // picture.
        picture->SetColor({1, 1, 1, 1});
    }
    UiLinks::Resource().Destroy(gameObject());
}

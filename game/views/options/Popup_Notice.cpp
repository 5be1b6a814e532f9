/*
 * Shows the wallet balances beside a row of trade boxes and keeps the balances current through a
 * refresh callback registered with GameManager. The token from that registration is the popup's
 * only means of removing it, so Init, closing and destruction all go through Unsubscribe.
 */
#include "game/views/options/Popup_Notice.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/present/UIManager.h"
#include "game/present/effects/UiSound.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "game/views/shop/TradeBox.h"

void Popup_Notice::Init() {
    UI_Popup::Init();
    Bind<engine::Button, Buttons>();
    Bind<engine::Text, Texts>();
    Bind<UI_Base::Transform, Transforms>();
    BindEvent(GetButton(Buttons::Btn_Exit), this, &Popup_Notice::OnClose);

    if (engine::RectTransform* boxes = GetTransform(Transforms::TradeBoxes)) {
        for (int i = 0; i < boxes->childCount(); ++i) {
            // The child's position in the hierarchy is the index handed to TradeBox, so reordering
            // the children changes which index each box gets.
            TradeBox::SetUp(boxes->GetChild(i)->gameObject(), i);
        }
    }

    // A repeated Init would otherwise overwrite the token and leave the first callback registered.
    Unsubscribe();
    engine::Weak<Popup_Notice> self(this);
    refreshToken = Managers::Game().AddRefreshUI([self] {
        if (Popup_Notice* notice = self.Get()) {
            notice->RefreshUI();
        }
    });
    RefreshUI();
}

void Popup_Notice::RefreshUI() {
    const GameManager& game = Managers::Game();
    if (engine::Text* t = GetText(Texts::Text_BurnGem)) {
        t->SetText(Util::GetThousandCommaText(game.burnGem()));
    }
    if (engine::Text* t = GetText(Texts::Text_BurnGold)) {
        t->SetText(Util::GetThousandCommaText(game.burnGold()));
    }
}

void Popup_Notice::Unsubscribe() {
    // Zero means no subscription, which makes the second call, from OnDestroy after OnClose, do
    // nothing.
    if (refreshToken != 0) {
        Managers::Game().RemoveRefreshUI(refreshToken);
        refreshToken = 0;
    }
}

void Popup_Notice::OnClose() {
    PlayEffectSound("SFX/NormalButtonDown");
    Unsubscribe();
    Managers::UI().ClosePopupUI(this);
}

void Popup_Notice::OnDestroy() {
    // A scene change or closing every popup ends the subscription as well.
    Unsubscribe();
}

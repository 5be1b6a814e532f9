/*
 * Fills a guest's bubble with its name, order line and counts, and recolours the shelf count as
 * the stock changes. Init with a kind and a count binds the widgets on first use, stores the order
 * size and ends in RefreshUI, which can then be called alone to update the shelf count.
 */
#include "game/guests/Speech.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/text/NetFormat.h"
#include "engine/ui/Text.h"
#include "game/data/DataManager.h"
#include "game/guests/GuestLayer.h"
#include "game/present/Util.h"
#include "game/present/effects/ExtensionText.h"
#include "game/present/lang/TitleText.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"

void Speech::Init() {
    Bind<engine::Text, Texts>();
    Bind<ExtensionText, ExtensionTexts>();
    Bind<Transform, Transforms>();
    if (ExtensionText* order = Get<ExtensionText>(ExtensionTexts::Text_Order)) {
        // With wrapping off, the line breaks come from the script through OrderText.
        order->m_DisableWordWrap = true;
    }
    isBound = true;
}

std::string Speech::OrderText(const std::string& script, int count) {
    std::string text = engine::Format(script, Util::ChangeColorWord(kEnoughColor, std::to_string(count)));
    // Turns a written-out backslash and n, two characters, into one real newline, then searches on
    // from the character after it.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

void Speech::Init(int _index, int _orderNum) {
    // Set before RefreshUI runs, because CheckOrder compares the shelf with this value.
    targetCount = _orderNum;
    if (!isBound) {
        Init();
    }
    const auto& guests = Managers::Data().InGame_GuestData();
    auto record = guests.find(static_cast<InGame_GuestLabel>(_index));
    // A kind without a record keeps the previous name and order line, while both counts are still
    // updated.
    if (record != guests.end()) {
        if (engine::Text* name = GetText(Texts::Text_Name)) {
            name->SetText("▶  " + title_text::Name(record->first, record->second));
        }
        if (ExtensionText* order = Get<ExtensionText>(ExtensionTexts::Text_Order)) {
            order->SetText(OrderText(title_text::Script(record->first, record->second), targetCount));
        }
    }
    if (engine::Text* want = GetText(Texts::Text_WantCount)) {
        want->SetText(std::to_string(targetCount));
    }
    RefreshUI();
}

void Speech::MoveTail(const GuestLayer* _layer) {
    engine::RectTransform* tail = GetTransform(Transforms::Tail);
    if (!tail || !_layer) {
        return;
    }
    const engine::Vector3 at = tail->localPosition();
    // Only x follows the guest, 80 units to its right: a layer at -200 puts the tail at -120. The
    // height is kept and z is set to 0.
    tail->SetLocalPosition({_layer->transform()->localPosition().x + 80, at.y, 0});
}

bool Speech::CheckOrder() const {
    return Managers::Game().CheckOrderNum(targetCount);
}

void Speech::RefreshUI() {
    engine::Text* count = GetText(Texts::Text_BagCount);
    if (!count) {
        return;
    }
    count->SetText(std::to_string(Managers::Game().burnBag.size()));
    count->SetColor(Util::hexToColor(CheckOrder() ? kEnoughColor : kShortColor));
}

/*
 * Builds the pan layout and then hands it to the pans found in the world. The order matters:
 * PenController::Init copies its class, heat value and flip settings from here. A pan whose entry
 * was skipped fails its own Init, and the rest go on.
 */
#include "game/cooking/PenManager.h"

#include <string>

#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "game/cooking/PenController.h"
#include "game/data/DataManager.h"
#include "game/state/Managers.h"

void PenManager::Init() {
    const DataManager& data = Managers::Data();
    typeDict.clear();
    const auto& layout = data.PanDatas();
    // Keys are expected to run from 0 without a gap: with 0, 1 and 3, key 2 is logged and 3 is not
    // reached.
    for (int k = 0; k < static_cast<int>(layout.size()); ++k) {
        auto it = layout.find(static_cast<Label_PanData>(k));
        if (it == layout.end()) {
            engine::log::Error("PenManager.Init: no PanData entry for pan " + std::to_string(k));
            continue;
        }
        if (!IsPenType(it->second.value)) {
            engine::log::Error("PenManager.Init: PanData of pan " + std::to_string(k) +
                               " has position class " + std::to_string(it->second.value) + ", not 0, 1 or 2");
            continue;
        }
        typeDict[k] = static_cast<PenType>(it->second.value);
    }

    float penValue = 0;
    if (auto it = data.InGame_BaseData().find(InGame_BaseLabel::PenValue);
        it != data.InGame_BaseData().end()) {
        penValue = it->second;
    } else {
        engine::log::Error("PenManager.Init: no base value PenValue");
    }
    for (int i = 0; i < 3; ++i) {
        // The class number is the multiplier: a PenValue of 0.2 gives 0, 0.2 and 0.4.
        values[static_cast<size_t>(i)] = penValue * static_cast<float>(i);
    }
    turnRotate = {90, 0, 0};
    turnTime = 0.25f;

    pens = engine::World::Get().FindObjectsOfType<PenController>();
    for (PenController* pen : pens) {
        pen->Init(*this);
    }
}

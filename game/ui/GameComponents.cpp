#include "game/ui/GameComponents.h"

#include "game/core/Poolable.h"
#include "game/core/RoutineRunner.h"

namespace {

// Every game component that a template may carry, one row each. A view that has settings on its
// template adds a reader: Entry<Popup_Receipt, &ReadPopupReceipt>("Popup_Receipt").
const GameComponentEntry kGameComponents[] = {
    Entry<Poolable>("Poolable"),
    Entry<RoutineRunner>("RoutineRunner"),
};

}  // namespace

void RegisterGameComponents() {
    for (const GameComponentEntry& row : kGameComponents) {
        engine::ComponentRegistry::Reader read;
        if (row.read) {
            read = row.read;
        }
        engine::ComponentRegistry::Register(row.typeName, row.make, std::move(read));
    }
}

#pragma once

#include "game/state/GameCalls.h"

class GameManager;

/// The shelf of finished pastries: their objects under the screen's shelf rows, in the order that
/// `GameManager.burnBag` lists them, the flying ones from the pastry source, the outline markers of
/// an order and what the pastries sell for. `GameManager`'s shelf operations come here.
class PastryShelf : public GameShelf {
public:
    explicit PastryShelf(GameManager& game) : game(game) {}
    PastryShelf(const PastryShelf&) = delete;
    PastryShelf& operator=(const PastryShelf&) = delete;

    void Fly(Define::BurnState s, int count) override;
    void Place(Define::BurnState s) override;
    /// Asking for more than the shelf holds takes what there is (logged as an error).
    int OutputBag(int count) override;
    /// A GOOD marker when the shelf holds fewer than `index` (1 = the oldest). The caller keeps and
    /// destroys it.
    engine::GameObject* InputCreatOutline(int index) override;
    /// GOOD and EXCELLENT pastries.
    int GetCleanerTargetCount() const override;
    std::vector<int> States() const override;

private:
    /// The roof's shelf count, when a roof is on show.
    void RefreshCount() const;
    /// The screen's shelf rows; none without a game screen on show.
    engine::RectTransform* BurnRow() const;
    engine::RectTransform* OutlineRow() const;

    GameManager& game;
};

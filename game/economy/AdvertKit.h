#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

class AdvertAd;

namespace engine {
struct Sprite;
}

/// The game's advertising layer over the backend's house cards: what a mobile advertising SDK offers
/// the game (start-up, interstitial and rewarded adverts), with a test mode whose scripted outcomes
/// stand in for a player's choices and for load failures.
class AdvertKit {
public:
    /// Starts the layer; `done` runs in a later frame.
    static void Initialize(std::function<void()> done);

    static std::shared_ptr<AdvertAd> CreateInterstitial(std::string unitId);
    static std::shared_ptr<AdvertAd> CreateRewarded(std::string unitId);

    /// Scripted outcomes, taken one per load or show while the test mode is on. A scripted load that
    /// is `Loaded` still asks the service; `NotLoaded` fails without asking. A scripted show acts as
    /// the player on the overlay's first frame: `ClosedEarly` presses close at once, `Rewarded`
    /// watches the countdown to its end and then closes. With nothing scripted the layer behaves as
    /// in play.
    enum class ScriptedLoad { Loaded, NotLoaded };
    enum class ScriptedShow { ClosedEarly, Rewarded };
    struct TestMode {
        bool enabled = false;
        std::deque<ScriptedLoad> loads;
        std::deque<ScriptedShow> shows;
    };
    static TestMode& Test();

    /// The sprite of a card image (PNG bytes), stored once per distinct image under the data
    /// directory's "adverts" folder and kept for the run; none (with `error` set) when it cannot be.
    static const engine::Sprite* CardSprite(const std::string& png, std::string& error);

    /// Back to a fresh start (tests): not initialised, nothing scripted.
    static void Reset();
};

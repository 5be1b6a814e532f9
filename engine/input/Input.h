#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Key.h"
#include "engine/input/Touch.h"

namespace engine {

/// The frame's input state: touches with phases, keys and typed text, and the application's
/// pause, resume and quit. Events come in through the Inject functions, from the SDL platform
/// layer and from tests alike, at any time between frames; at FrameStage::Input they become the
/// state every reader sees for the whole frame.
///
/// A finger's touch shows as Began in the first frame after it went down, Moved or Stationary
/// while it stays, Ended (or Canceled) in the frame that sees its release, and is gone after.
/// Each phase is seen by at least one frame: a touch that goes down and up between two frames
/// is Began in one frame and Ended in the next.
class Input {
public:
    // Touches.
    static int touchCount();
    /// The touches of this frame, in the order their fingers went down.
    static const Touch& GetTouch(int index);
    /// The touch of a finger this frame, or null.
    static const Touch* FindTouch(int fingerId);

    // Keyboard.
    /// Went down this frame.
    static bool GetKeyDown(Key key);
    /// Held this frame.
    static bool GetKey(Key key);
    /// Released this frame.
    static bool GetKeyUp(Key key);
    static bool anyKeyDown();
    /// UTF-8 text typed since the previous frame.
    static const std::string& inputString();
    /// Whether a text field wants typed text; the platform starts and stops text entry by it.
    static bool textInputActive() { return textInputActive_; }
    static void SetTextInputActive(bool active) { textInputActive_ = active; }

    // Mouse wheel.
    /// Wheel movement this frame (y > 0: away from the player, which scrolls a list up); zero in
    /// frames without a wheel event.
    static Vector2 mouseScrollDelta();
    /// Where the pointer was at the last wheel event, as for Touch::position.
    static Vector2 mouseScrollPosition();

    // Application.
    static bool isPaused();
    /// True once a quit was requested (window closed, platform quit); the main loop ends the run.
    static bool quitRequested();
    /// Listeners of going to the background (true) and coming back (false), called during the
    /// input stage of the frame that sees the change. Returns an id for RemoveApplicationListener.
    static int AddApplicationPauseListener(std::function<void(bool paused)> fn);
    /// Listeners of a quit request, called once during the input stage that sees it.
    static int AddApplicationQuitListener(std::function<void()> fn);
    static void RemoveApplicationListener(int id);

    // Injection (platform layer and tests). Positions as for Touch::position.
    static void InjectTouchDown(int fingerId, Vector2 position);
    static void InjectTouchMove(int fingerId, Vector2 position);
    /// Release at the last position, or at `position`.
    static void InjectTouchUp(int fingerId);
    static void InjectTouchUp(int fingerId, Vector2 position);
    static void InjectTouchCancel(int fingerId);
    static void InjectKeyDown(Key key);
    static void InjectKeyUp(Key key);
    static void InjectText(std::string_view utf8);
    /// A wheel step of `delta` with the pointer at `position`; several in one frame add up.
    static void InjectScroll(Vector2 position, Vector2 delta);
    static void InjectPause(bool paused);
    static void InjectQuit();

    /// Turns the events injected since the last call into this frame's state (FrameStage::Input).
    static void Update();
    /// Registers Update at FrameStage::Input (idempotent; also done by the first injection).
    static void Install();
    /// Forgets every touch, key, event and flag; listeners stay (tests).
    static void Reset();
    /// Also drops the listeners (tests).
    static void ResetAll();

private:
    static inline bool textInputActive_ = false;
};

}  // namespace engine

#pragma once

#include <functional>

namespace engine {

/// What the next frame is wanted for. Each frame starts with no demand; whatever moves or waits
/// says so while the frame runs (or from a source asked at its end). The window's frame loop runs
/// the next frame at the frame rate while something is continuous, at a lower rate while only
/// slower animations ask, once at the earliest deadline while only timers wait, and otherwise
/// sleeps until an input event or an answer from another thread (FrameWake) comes in. Headless
/// runs step frames themselves and only read it in tests.
class FrameDemand {
public:
    /// The rate of a screen's ambient life, the animations that loop without end (a blinking
    /// caption, a sway): at half a display's rate they look the same and cost half.
    static constexpr int kAmbientFrameRate = 30;

    /// The next frame as soon as the frame rate allows (something moves every frame).
    static void Continuous();
    /// Frames at `fps` a second at least (an animation that looks right at fewer frames than the
    /// display gives); 0 or less asks nothing.
    static void AtRate(int fps);
    /// One frame once `seconds` of real time have passed since the current frame started (a
    /// timer, the next picture of a sprite animation). Negative counts as 0.
    static void After(double seconds);

    /// Something that is asked at the end of every frame what it waits for (the routines, the
    /// tweens): it calls the functions above. Returns an id for RemoveSource.
    static int AddSource(std::function<void()> source);
    static void RemoveSource(int id);

    /// The frame loop, before a frame: nothing is wanted yet.
    static void Begin();
    /// The frame loop, after a frame: asks the sources. Then the accessors below hold.
    static void Collect();

    static bool continuous();
    /// The highest rate asked for with AtRate since Begin (0: none).
    static int rate();
    /// Seconds after the frame's start of the earliest After since Begin; negative: none.
    static double deadline();
    /// Nothing at all was asked for since Begin.
    static bool idle();
};

}  // namespace engine

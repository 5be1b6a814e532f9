#pragma once

namespace engine {

/// The size of the screen the game is shown on, in pixels: the window's drawable while a renderer
/// is open, else the 1080 x 1920 reference. Tests and tools may pretend another size.
class Screen {
public:
    static int width();
    static int height();
    /// Pretends the screen is `w` x `h` until ClearSimulatedSize (0 or less: no pretending).
    static void SetSimulatedSize(int w, int h);
    static void ClearSimulatedSize() { SetSimulatedSize(0, 0); }

private:
    static inline int simulatedWidth_ = 0;
    static inline int simulatedHeight_ = 0;
};

}  // namespace engine

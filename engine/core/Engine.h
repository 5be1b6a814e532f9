#pragma once

#include <functional>

namespace engine {

/// The parts of one frame, in the order they run.
enum class FrameStage {
    Input,          // platform events become input state
    Continuations,  // scene loads, finished asynchronous work (backend answers, HTTP)
    Events,         // the UI event system delivers clicks and drags
    Update,         // Update of every enabled behaviour (built in)
    Routines,       // stepwise routines resume, in the order they were started
    Tweens,         // tweens advance
    Late,           // dirty layouts rebuild; then destroyed objects go away (built in, last)
    Render,         // drawing (absent headless)
    Count
};

/// One frame of the engine. Services register what they do at each stage once at start-up;
/// stepping a frame then runs the stages in order. Nothing here allocates per frame.
class Engine {
public:
    using StageFn = std::function<void()>;
    /// Adds `fn` to a stage; lower `order` runs first within the stage. Returns an id for RemoveStage.
    static int AddStage(FrameStage stage, StageFn fn, int order = 0);
    static void RemoveStage(int id);
    /// Runs one frame covering `unscaledDelta` real seconds (`afterRest`: see Time::BeginFrame).
    static void Frame(float unscaledDelta, bool afterRest = false);
    /// True while a frame is running.
    static bool inFrame();
};

}  // namespace engine

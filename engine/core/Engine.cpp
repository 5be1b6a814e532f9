/*
 * Keeps one sorted callback list per frame stage and steps a frame through them. A frame first
 * sets up its time, then runs the lists in turn with the World's own steps between them: pending
 * scene loads, behaviour updates and the flush of destroyed objects. Removals made during a frame
 * are completed after its last stage.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

struct Entry {
    int id;
    int order;
    Engine::StageFn fn;
};

struct Pending {
    FrameStage stage;
    Entry entry;
};

struct Stages {
    std::array<std::vector<Entry>, static_cast<size_t>(FrameStage::Count)> lists;
    // Stages added while a frame runs (a service installing itself lazily from inside a stage)
    // wait here, so no list grows under the loop that walks it.
    std::vector<Pending> pending;
    std::vector<int> removed;
    int nextId = 1;
    bool inFrame = false;
};

void Insert(Stages& s, FrameStage stage, Entry entry) {
    auto& list = s.lists[static_cast<size_t>(stage)];
    auto at = std::upper_bound(list.begin(), list.end(), entry.order,
                               [](int o, const Entry& e) { return o < e.order; });
    list.insert(at, std::move(entry));
}

// Built on the first call, so a service that registers from a static initialiser in another source
// file still finds it constructed.
Stages& stages() {
    static Stages s;
    return s;
}

void RunStage(FrameStage stage) {
    auto& list = stages().lists[static_cast<size_t>(stage)];
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].fn();
    }
}

}  // namespace

int Engine::AddStage(FrameStage stage, StageFn fn, int order) {
    Stages& s = stages();
    auto& list = s.lists[static_cast<size_t>(stage)];
    int id = s.nextId++;
    // upper_bound puts a new entry behind those of equal order, so ties run as registered: adding
    // order 0 to 0, 0, 10 gives it index 2.
    auto at =
        std::upper_bound(list.begin(), list.end(), order, [](int o, const Entry& e) { return o < e.order; });
    list.insert(at, Entry{id, order, std::move(fn)});
    return id;
}

void Engine::RemoveStage(int id) {
    Stages& s = stages();
    if (s.inFrame) {
        // Removing under a running loop would shift the entries it is walking; blank it instead.
        for (auto& list : s.lists) {
            for (auto& e : list) {
                if (e.id == id) {
                    // Calling an empty std::function would throw, so the blank has to be a
                    // callable that does nothing.
                    e.fn = [] {};
                }
            }
        }
        std::erase_if(s.pending, [&](const Pending& p) { return p.entry.id == id; });
        s.removed.push_back(id);
        return;
    }
    for (auto& list : s.lists) {
        std::erase_if(list, [&](const Entry& e) { return e.id == id; });
    }
}

bool Engine::inFrame() {
    return stages().inFrame;
}

void Engine::Frame(float unscaledDelta, bool afterRest) {
    Stages& s = stages();
    s.inFrame = true;
    Time::BeginFrame(unscaledDelta, afterRest);
    World& world = World::Get();
    RunStage(FrameStage::Input);
    world.ProcessPendingSceneLoad();
    RunStage(FrameStage::Continuations);
    RunStage(FrameStage::Events);
    RunStage(FrameStage::Update);
    world.UpdateBehaviours();
    RunStage(FrameStage::Routines);
    RunStage(FrameStage::Tweens);
    RunStage(FrameStage::Late);
    // Comes before Render so that objects destroyed in the earlier stages are gone when drawing
    // starts.
    world.FlushDestroyed();
    RunStage(FrameStage::Render);
    s.inFrame = false;
    // The flag must be down by now: with it set, RemoveStage would append to the very vector this
    // loop walks.
    for (int id : s.removed) {
        RemoveStage(id);
    }
    s.removed.clear();
    if (!s.pending.empty()) {
        for (auto& p : s.pending) {
            Insert(s, p.stage, std::move(p.entry));
        }
        s.pending.clear();
    }
}

}  // namespace engine

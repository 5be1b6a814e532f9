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

struct Stages {
    std::array<std::vector<Entry>, static_cast<size_t>(FrameStage::Count)> lists;
    int nextId = 1;
    bool inFrame = false;
};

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
    auto at =
        std::upper_bound(list.begin(), list.end(), order, [](int o, const Entry& e) { return o < e.order; });
    list.insert(at, Entry{id, order, std::move(fn)});
    return id;
}

void Engine::RemoveStage(int id) {
    for (auto& list : stages().lists) {
        std::erase_if(list, [&](const Entry& e) { return e.id == id; });
    }
}

bool Engine::inFrame() {
    return stages().inFrame;
}

void Engine::Frame(float unscaledDelta) {
    Stages& s = stages();
    s.inFrame = true;
    Time::BeginFrame(unscaledDelta);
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
    world.FlushDestroyed();
    RunStage(FrameStage::Render);
    s.inFrame = false;
}

}  // namespace engine

/*
 * Gathers what the next frame is wanted for into one shared state. Begin clears the previous
 * demands but keeps the sources, code running in the frame adds its own, and Collect then lets
 * each source add more. Between Begin calls a request can only strengthen the demand, so their
 * order does not matter.
 */
#include "engine/core/FrameDemand.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

struct Source {
    int id;
    std::function<void()> fn;
};

struct State {
    bool continuous = false;
    int rate = 0;
    double deadline = -1;
    std::vector<Source> sources;
    int nextId = 1;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void FrameDemand::Continuous() {
    state().continuous = true;
}

void FrameDemand::AtRate(int fps) {
    State& s = state();
    s.rate = std::max(s.rate, fps);
}

void FrameDemand::After(double seconds) {
    State& s = state();
    seconds = std::max(0.0, seconds);
    // Negative means no deadline yet, so the first request is taken as is: 2, then 0.5, then 3
    // leave 0.5.
    s.deadline = s.deadline < 0 ? seconds : std::min(s.deadline, seconds);
}

int FrameDemand::AddSource(std::function<void()> source) {
    State& s = state();
    s.sources.push_back({s.nextId, std::move(source)});
    return s.nextId++;
}

void FrameDemand::RemoveSource(int id) {
    std::erase_if(state().sources, [id](const Source& source) { return source.id == id; });
}

void FrameDemand::Begin() {
    State& s = state();
    s.continuous = false;
    s.rate = 0;
    s.deadline = -1;
}

void FrameDemand::Collect() {
    State& s = state();
    for (size_t i = 0; i < s.sources.size(); ++i) {
        s.sources[i].fn();
    }
}

bool FrameDemand::continuous() {
    return state().continuous;
}

int FrameDemand::rate() {
    return state().rate;
}

double FrameDemand::deadline() {
    return state().deadline;
}

bool FrameDemand::idle() {
    const State& s = state();
    // A deadline of 0 still counts as demand.
    return !s.continuous && s.rate <= 0 && s.deadline < 0;
}

}  // namespace engine

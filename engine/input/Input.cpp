/*
 * Turns injected events into the per-frame input state that the getters read. The Inject calls
 * only append to a queue, and the first of them registers Update as a frame stage. Update drops
 * last frame's one-frame values, applies the queue in order and calls pause and quit listeners on
 * the way. A touch event that would hide a finger's began or ended phase is put back at the front
 * of the next frame's queue. All state sits in one function-local object without a lock, so
 * injecting and updating must not overlap.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

enum class EventKind {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    KeyDown,
    KeyUp,
    Text,
    Scroll,
    Pause,
    Quit
};

// One queued input of any kind; each kind fills only the fields it needs. The touch injectors fill
// the first four by position, so their order must not change.
struct Event {
    EventKind kind;
    int finger = 0;
    Vector2 position;
    bool hasPosition = false;
    Vector2 delta;
    Key key = Key::None;
    bool flag = false;
    size_t textBegin = 0, textEnd = 0;  // range of State::textBuffer
};

// One registration, for either pause or quit; the other callback stays empty and is skipped. Id 0
// marks a removed entry, which is why real ids start at 1.
struct Listener {
    int id;
    std::function<void(bool)> pause;
    std::function<void()> quit;
};

constexpr size_t kKeys = static_cast<size_t>(Key::Count);

struct State {
    // `queue` collects new events, `processing` is the batch being applied, and `deferred` holds
    // touch events that must wait a frame.
    std::vector<Event> queue, processing, deferred;
    std::string textBuffer, processingText;
    std::vector<Touch> touches;
    // Runs parallel to `touches`: both are pushed, erased and cleared together, so one index
    // serves both.
    std::vector<double> touchChanged;  // unscaled time of each touch's last change
    // `held` lasts from down to up, while `down` and `up` are edges that live for one frame.
    std::bitset<kKeys> held, down, up;
    std::string inputString;
    Vector2 scrollDelta, scrollPosition;
    bool paused = false;
    bool quit = false;
    bool installed = false;
    std::vector<Listener> listeners;
    int nextListener = 1;
    // Above zero while listeners are being called; entries may be erased from the list only at
    // zero.
    int callDepth = 0;

    // Reserves room up front so that ordinary frames need not allocate. The sizes are no limits;
    // the buffers still grow.
    State() {
        queue.reserve(64);
        processing.reserve(64);
        deferred.reserve(16);
        touches.reserve(10);
        touchChanged.reserve(10);
        textBuffer.reserve(64);
        processingText.reserve(64);
        inputString.reserve(64);
    }
};

State& state() {
    static State s;
    return s;
}

void Enqueue(Event e) {
    Input::Install();
    state().queue.push_back(e);
}

int TouchIndex(int finger) {
    auto& t = state().touches;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].fingerId == finger) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Records the time since this touch last changed. TouchDown stores the starting time, so the first
// move measures from there.
void Changed(size_t index) {
    State& s = state();
    double now = Time::unscaledTime();
    s.touches[index].deltaTime = static_cast<float>(now - s.touchChanged[index]);
    s.touchChanged[index] = now;
}

/// Applies one touch event; false when it has to wait for the next frame (the finger's touch
/// already began or ended in this frame, and both phases must be seen).
bool ApplyTouch(const Event& e) {
    State& s = state();
    int i = TouchIndex(e.finger);
    if (e.kind == EventKind::TouchDown) {
        if (i >= 0) {
            Touch& t = s.touches[static_cast<size_t>(i)];
            // An ended touch stays listed until the next Update, so a quick second tap waits and
            // then starts as a new touch. A down on a touch that began this frame waits as well.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled ||
                t.phase == TouchPhase::Began) {
                return false;
            }
            // A second down without an up: the platform lost the up; treat as a move.
            Event move = e;
            move.kind = EventKind::TouchMove;
            return ApplyTouch(move);
        }
        Touch t;
        t.fingerId = e.finger;
        t.position = e.position;
        t.phase = TouchPhase::Began;
        s.touches.push_back(t);
        s.touchChanged.push_back(Time::unscaledTime());
        return true;
    }
    if (i < 0) {
        return true;  // moves and ups of unknown fingers are dropped
    }
    Touch& t = s.touches[static_cast<size_t>(i)];
    // Down, move and up injected together take two frames: the first shows Began, the second
    // applies the move and the up and shows Ended with the move's delta. The touch is gone in the
    // third.
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        return false;
    }
    // An up or cancel without a position ends the touch where it last was.
    Vector2 to = e.hasPosition ? e.position : t.position;
    // Deltas add up over the frame: moves from 10 to 13 and on to 18 give 8, not just the last 5.
    t.deltaPosition += to - t.position;
    t.position = to;
    if (e.kind == EventKind::TouchMove) {
        // A move to the same place leaves the touch Stationary.
        if (t.deltaPosition != Vector2{}) {
            t.phase = TouchPhase::Moved;
        }
    } else {
        t.phase = e.kind == EventKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
    }
    Changed(static_cast<size_t>(i));
    return true;
}

}  // namespace

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

// The index must be below touchCount(); the assert is the only check and vanishes when NDEBUG is
// defined. The reference holds only until the touch list next changes, so keep the finger id
// across frames instead.
const Touch& Input::GetTouch(int index) {
    auto& t = state().touches;
    assert(index >= 0 && index < static_cast<int>(t.size()));
    return t[static_cast<size_t>(index)];
}

// Answers null for a finger that is not down. A touch that ended this frame is still found, and
// the pointer lasts only until the list changes.
const Touch* Input::FindTouch(int fingerId) {
    int i = TouchIndex(fingerId);
    return i < 0 ? nullptr : &state().touches[static_cast<size_t>(i)];
}

// Key::None is never set and reads false; Key::Count lies outside the bitset, where test throws.
bool Input::GetKeyDown(Key key) {
    return state().down.test(static_cast<size_t>(key));
}

bool Input::GetKey(Key key) {
    return state().held.test(static_cast<size_t>(key));
}

bool Input::GetKeyUp(Key key) {
    return state().up.test(static_cast<size_t>(key));
}

// A touch that began this frame counts as a key press here.
bool Input::anyKeyDown() {
    return state().down.any() || std::any_of(state().touches.begin(), state().touches.end(),
                                             [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

const std::string& Input::inputString() {
    return state().inputString;
}

Vector2 Input::mouseScrollDelta() {
    return state().scrollDelta;
}

Vector2 Input::mouseScrollPosition() {
    return state().scrollPosition;
}

bool Input::isPaused() {
    return state().paused;
}

bool Input::quitRequested() {
    return state().quit;
}

// Pause and quit listeners share one id counter, so RemoveApplicationListener needs no kind.
int Input::AddApplicationPauseListener(std::function<void(bool)> fn) {
    State& s = state();
    s.listeners.push_back({s.nextListener, std::move(fn), nullptr});
    return s.nextListener++;
}

int Input::AddApplicationQuitListener(std::function<void()> fn) {
    State& s = state();
    s.listeners.push_back({s.nextListener, nullptr, std::move(fn)});
    return s.nextListener++;
}

// Unknown ids are ignored. While listeners are being called, the entry is only marked, since
// erasing would shift the list under the running loop; Update erases it at its end.
void Input::RemoveApplicationListener(int id) {
    State& s = state();
    for (auto& l : s.listeners) {
        if (l.id == id) {
            l.id = 0;  // erased once no listener is running
        }
    }
    if (s.callDepth == 0) {
        std::erase_if(s.listeners, [](const Listener& l) { return l.id == 0; });
    }
}

void Input::InjectTouchDown(int fingerId, Vector2 position) {
    Enqueue({EventKind::TouchDown, fingerId, position, true});
}

void Input::InjectTouchMove(int fingerId, Vector2 position) {
    Enqueue({EventKind::TouchMove, fingerId, position, true});
}

void Input::InjectTouchUp(int fingerId) {
    Enqueue({EventKind::TouchUp, fingerId, {}, false});
}

void Input::InjectTouchUp(int fingerId, Vector2 position) {
    Enqueue({EventKind::TouchUp, fingerId, position, true});
}

void Input::InjectTouchCancel(int fingerId) {
    Enqueue({EventKind::TouchCancel, fingerId, {}, false});
}

void Input::InjectKeyDown(Key key) {
    Event e{EventKind::KeyDown};
    e.key = key;
    Enqueue(e);
}

void Input::InjectKeyUp(Key key) {
    Event e{EventKind::KeyUp};
    e.key = key;
    Enqueue(e);
}

void Input::InjectText(std::string_view utf8) {
    State& s = state();
    Event e{EventKind::Text};
    // Text goes into one shared buffer and the event keeps its range: "ab" then "c" gives 0 to 2
    // and 2 to 3.
    e.textBegin = s.textBuffer.size();
    s.textBuffer.append(utf8);
    e.textEnd = s.textBuffer.size();
    Enqueue(e);
}

void Input::InjectScroll(Vector2 position, Vector2 delta) {
    Event e{EventKind::Scroll};
    e.position = position;
    e.hasPosition = true;
    e.delta = delta;
    Enqueue(e);
}

void Input::InjectPause(bool paused) {
    Event e{EventKind::Pause};
    e.flag = paused;
    Enqueue(e);
}

void Input::InjectQuit() {
    Enqueue({EventKind::Quit});
}

void Input::Update() {
    State& s = state();
    // Touches that ended last frame are gone; the rest hold still until an event says otherwise.
    for (size_t i = s.touches.size(); i-- > 0;) {
        TouchPhase p = s.touches[i].phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
            // The loop runs backwards, so an erase shifts only entries already looked at.
            s.touches.erase(s.touches.begin() + static_cast<long>(i));
            s.touchChanged.erase(s.touchChanged.begin() + static_cast<long>(i));
        }
    }
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.down.reset();
    s.up.reset();
    s.inputString.clear();
    // Only the delta is cleared; the scroll position stays at the last event's place.
    s.scrollDelta = {};

    // Take the queue (events injected by listeners below wait for the next frame).
    s.processing.swap(s.queue);
    // Swapped together with the queue, because the ranges in the Text events point into this
    // buffer. Text injected by a listener starts again at 0 in the other one.
    s.processingText.swap(s.textBuffer);
    s.queue.clear();
    s.textBuffer.clear();
    s.deferred.clear();
    for (const Event& e : s.processing) {
        switch (e.kind) {
            case EventKind::TouchDown:
            case EventKind::TouchMove:
            case EventKind::TouchUp:
            case EventKind::TouchCancel: {
                // Once a finger has an event waiting, its later events wait too, in order.
                bool waiting = std::any_of(s.deferred.begin(), s.deferred.end(),
                                           [&](const Event& d) { return d.finger == e.finger; });
                // The waiting check comes first: if a finger's down is deferred, applying its
                // later up now would reverse the two.
                if (waiting || !ApplyTouch(e)) {
                    s.deferred.push_back(e);
                }
                break;
            }
            case EventKind::KeyDown:
                if (e.key != Key::None && e.key != Key::Count) {
                    // Repeated downs of a held key are no new press, so `down` is set only on the
                    // change from released to held.
                    if (!s.held.test(static_cast<size_t>(e.key))) {
                        s.down.set(static_cast<size_t>(e.key));
                    }
                    s.held.set(static_cast<size_t>(e.key));
                }
                break;
            case EventKind::KeyUp:
                if (e.key != Key::None && e.key != Key::Count) {
                    // Keys are not deferred: a down and an up in one frame leave `held` false but
                    // set both edges, so a quick press is still seen.
                    s.held.reset(static_cast<size_t>(e.key));
                    s.up.set(static_cast<size_t>(e.key));
                }
                break;
            case EventKind::Text:
                s.inputString.append(s.processingText, e.textBegin, e.textEnd - e.textBegin);
                break;
            case EventKind::Scroll:
                // Several scrolls in one frame add up, while the position is that of the last one.
                s.scrollDelta += e.delta;
                s.scrollPosition = e.position;
                break;
            case EventKind::Pause:
                // Listeners hear only real changes; a repeated pause or resume is dropped.
                if (s.paused != e.flag) {
                    s.paused = e.flag;
                    ++s.callDepth;
                    for (size_t i = 0; i < s.listeners.size(); ++i) {
                        // Entries removed by an earlier listener in this round have id 0 and must
                        // not be called.
                        if (s.listeners[i].id != 0 && s.listeners[i].pause) {
                            s.listeners[i].pause(e.flag);
                        }
                    }
                    --s.callDepth;
                }
                break;
            case EventKind::Quit:
                // Quit is reported once; the flag stays set until Reset.
                if (!s.quit) {
                    s.quit = true;
                    ++s.callDepth;
                    for (size_t i = 0; i < s.listeners.size(); ++i) {
                        if (s.listeners[i].id != 0 && s.listeners[i].quit) {
                            s.listeners[i].quit();
                        }
                    }
                    --s.callDepth;
                }
                break;
        }
    }
    s.processing.clear();
    // Deferred touch events go first next frame, before anything injected meanwhile.
    if (!s.deferred.empty()) {
        s.queue.insert(s.queue.begin(), s.deferred.begin(), s.deferred.end());
    }
    if (s.callDepth == 0) {
        std::erase_if(s.listeners, [](const Listener& l) { return l.id == 0; });
    }
}

void Input::Install() {
    State& s = state();
    // Runs on every injection, so the flag keeps Update from being registered twice and running
    // twice a frame.
    if (s.installed) {
        return;
    }
    s.installed = true;
    Engine::AddStage(
        FrameStage::Input, [] { Update(); }, -1000);
}

// Clears events and input state but keeps listeners and the installed flag, because the frame
// stage stays registered.
void Input::Reset() {
    State& s = state();
    s.queue.clear();
    s.processing.clear();
    s.deferred.clear();
    s.textBuffer.clear();
    s.touches.clear();
    s.touchChanged.clear();
    s.held.reset();
    s.down.reset();
    s.up.reset();
    s.inputString.clear();
    s.scrollDelta = {};
    s.scrollPosition = {};
    s.paused = false;
    s.quit = false;
    textInputActive_ = false;
}

// Drops the listeners as well. The id counter runs on, so an id from before cannot match a later
// listener.
void Input::ResetAll() {
    Reset();
    state().listeners.clear();
}

}  // namespace engine

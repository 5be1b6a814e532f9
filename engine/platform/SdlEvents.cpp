/*
 * Translates SDL events into Input injections and reports whether each event was used. The left
 * mouse button acts as finger 0 and touch fingers get numbers from 1 up, so both share one touch
 * path. Positions pass through the toCanvas callback in window coordinates; touch positions are
 * first scaled by the stored window size, which therefore has to be set before touches arrive and
 * is kept current by size events. Press, finger and pause state carries over between calls.
 */
#include "engine/platform/SdlEvents.h"

#include <SDL.h>

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

// toCanvas is called without a test and must be callable; toggleFullscreen may be empty, which
// leaves F11 as an ordinary key.
SdlEvents::SdlEvents(ToCanvas toCanvas, Action toggleFullscreen)
    : toCanvas_(std::move(toCanvas)), toggleFullscreen_(std::move(toggleFullscreen)) {}

// Clamping to 1 keeps a zero or negative size from collapsing or mirroring touch positions.
void SdlEvents::SetWindowSize(int width, int height) {
    windowWidth_ = std::max(1, width);
    windowHeight_ = std::max(1, height);
}

Key SdlEvents::MapKey(int k) {
    // The three ranges map by offset, so Key must list its letters, digits and function keys
    // consecutively in the same order as SDL: SDLK_c is SDLK_a + 2 and gives Key::A + 2.
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    }
    switch (k) {
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        default:
            return Key::None;
    }
}

// Looks up the number given to an SDL finger id, which can be any large value. An unknown id gets
// a new number only when create is set; otherwise the answer is -1, which callers take as a finger
// whose press was not seen.
int SdlEvents::FingerFor(int64_t sdlFinger, bool create) {
    for (const auto& [id, number] : fingers_) {
        if (id == sdlFinger) {
            return number;
        }
    }
    if (!create) {
        return -1;
    }
    // Takes the lowest free number, starting at 1 because 0 is the mouse. With 1 and 3 in use, the
    // next finger gets 2.
    int number = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == number; })) {
        ++number;
    }
    fingers_.emplace_back(sdlFinger, number);
    return number;
}

void SdlEvents::ReleaseFinger(int64_t sdlFinger) {
    std::erase_if(fingers_, [&](const auto& f) { return f.first == sdlFinger; });
}

bool SdlEvents::Handle(const SDL_Event& e) {
    auto mouseAt = [&](int x, int y) { return toCanvas_({static_cast<float>(x), static_cast<float>(y)}); };
    // SDL reports touches as fractions of the window, so in a 540 x 960 window (0.5, 0.25) becomes
    // (270, 240) before the canvas conversion.
    auto fingerAt = [&](float nx, float ny) {
        return toCanvas_({nx * static_cast<float>(windowWidth_), ny * static_cast<float>(windowHeight_)});
    };
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Input::InjectQuit();
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            // App and window events share paused_, so a background event followed by a minimise
            // injects one pause, and the first event that ends it injects one resume.
            if (!paused_) {
                paused_ = true;
                Input::InjectPause(true);
            }
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            if (paused_) {
                paused_ = false;
                Input::InjectPause(false);
            }
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    Input::InjectQuit();
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!paused_) {
                        paused_ = true;
                        Input::InjectPause(true);
                    }
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                // A minimised window can come back maximised, so this ends the pause as well.
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (paused_) {
                        paused_ = false;
                        Input::InjectPause(false);
                    }
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    SetWindowSize(e.window.data1, e.window.data2);
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL synthesises from touches are skipped here and below, as the
            // finger events already deliver the same contact.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            mouseDown_ = true;
            Input::InjectTouchDown(0, mouseAt(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            // Motion counts only during a press; plain hovering is not a touch and injects
            // nothing.
            if (!mouseDown_ || e.motion.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            Input::InjectTouchMove(0, mouseAt(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release without a recorded press is dropped, so Input gets no touch up for finger
            // 0 without its touch down.
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_ || e.button.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            mouseDown_ = false;
            Input::InjectTouchUp(0, mouseAt(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            int x = 0, y = 0;
            // The pointer position is queried from SDL, because the scroll amounts in the event
            // say nothing about where it happened.
            SDL_GetMouseState(&x, &y);
            // A flipped wheel reports both axes with the opposite sign; multiplying by -1 gives
            // one convention, so a flipped y of -1 is injected as 1.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            Input::InjectScroll(mouseAt(x, y),
                                {flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
            return true;
        }
        case SDL_FINGERDOWN:
            Input::InjectTouchDown(FingerFor(e.tfinger.fingerId, true), fingerAt(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION: {
            int finger = FingerFor(e.tfinger.fingerId, false);
            if (finger < 0) {
                return false;
            }
            Input::InjectTouchMove(finger, fingerAt(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            int finger = FingerFor(e.tfinger.fingerId, false);
            if (finger < 0) {
                return false;
            }
            Input::InjectTouchUp(finger, fingerAt(e.tfinger.x, e.tfinger.y));
            // The number is freed only after the touch up has used it; from then on a new finger
            // can take it.
            ReleaseFinger(e.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN: {
            // Auto-repeat is consumed without an injection, so holding a key is one key down and
            // holding F11 toggles full screen once.
            if (e.key.repeat) {
                return true;
            }
            Key key = MapKey(e.key.keysym.sym);
            if (key != Key::None) {
                Input::InjectKeyDown(key);
            }
            // F11 is also injected as a key above, so the toggle does not hide it from Input.
            if (key == Key::F11 && toggleFullscreen_) {
                toggleFullscreen_();
            }
            return key != Key::None;
        }
        case SDL_KEYUP: {
            Key key = MapKey(e.key.keysym.sym);
            if (key == Key::None) {
                return false;
            }
            Input::InjectKeyUp(key);
            return true;
        }
        case SDL_TEXTINPUT:
            Input::InjectText(e.text.text);
            return true;
        default:
            return false;
    }
}

}  // namespace engine

#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Painter.h"
#include "engine/render/ScaledTextureCache.h"
#include "engine/render/TtfTextMeasurer.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {

namespace {

struct State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool software = false;
    bool imageInited = false;
    FontLibrary fonts;
    std::unique_ptr<TtfTextMeasurer> measurer;
    std::unique_ptr<ScaledTextureCache> scaled;  // software renderer only
    std::unique_ptr<CanvasRenderer> canvases;
    std::unique_ptr<Painter> painter;
    SDL_Texture* reference = nullptr;  // off-screen target for reference-size frames
    int stage = 0;
    uint64_t frame = 0;
    int lastDrawCalls = 0;
    int lastDirectDraws = 0;
    // What the window shows: the signature of its last drawn frame, unless a redraw is due, and
    // (software renderer) its calls, so that a frame where few changed redraws only their pixels.
    uint64_t shownSignature = 0;
    uint64_t shownLayout = 0;
    std::vector<Painter::SignedCall> shownCalls;
    bool shownValid = false;
    int64_t lastRedrawn = 0;
    uint64_t skipped = 0;
};

// Never destroyed with the other statics: the renderer's SDL objects are released by Shutdown,
// which every way out reaches before SDL goes (Platform::Shutdown, or its exit hook).
std::unique_ptr<State>& state() {
    static auto* s = new std::unique_ptr<State>();
    return *s;
}

// Kept outside State so that it survives Shutdown: opening the renderer again must not add the
// destroy hook to the world a second time.
bool hooked = false;

// Runs from the world's destroy hook and drops the text cached under the object's instance id. The
// hook stays in place after Shutdown, so it has to cope with an empty state.
void ForgetDestroyedText(Object* object) {
    if (auto& s = state(); s && s->canvases) {
        s->canvases->textCache().Forget(object->InstanceId());
    }
}

/// The output pixels where `now` differs from `shown`, call by call: both places of each call that
/// changed. False when the calls are not the same list (one came or went): the frame is new.
bool ChangedPixels(const std::vector<Painter::SignedCall>& shown, const std::vector<Painter::SignedCall>& now,
                   SDL_Rect& out) {
    if (shown.size() != now.size()) {
        return false;
    }
    bool any = false;
    SDL_Rect area{0, 0, 0, 0};
    auto add = [&](const SDL_Rect& r) {
        if (r.w <= 0 || r.h <= 0) {
            return;
        }
        if (!any) {
            area = r;
            any = true;
        } else {
            SDL_UnionRect(&area, &r, &area);
        }
    };
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].hash != shown[i].hash) {
            add(shown[i].bounds);
            add(now[i].bounds);
        }
    }
    out = area;
    return any;
}

Rect CameraViewport() {
    Camera* cam = Camera::main();
    return cam ? cam->rect() : Rect{0, 0, 1, 1};
}

Color CameraBackground() {
    Camera* cam = Camera::main();
    return cam ? cam->backgroundColor() : Color::black();
}

/// Draws the frame; with `limit`, only those output pixels (the rest keeps what it shows).
void DrawInto(State& s, const Letterbox& box, SDL_Surface* direct, const SDL_Rect* limit = nullptr) {
    SDL_RenderSetClipRect(s.renderer, limit);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    s.lastRedrawn = limit ? int64_t{limit->w} * limit->h : int64_t{w} * h;
    // The black bars; a column filling the output leaves none, and a full clear costs as much as
    // drawing a screen-sized picture on the software renderer.
    if (box.column.x > 0.5f || box.column.y > 0.5f ||
        box.column.x + box.column.width < static_cast<float>(w) - 0.5f ||
        box.column.y + box.column.height < static_cast<float>(h) - 0.5f) {
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        if (limit) {
            SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(s.renderer, limit);  // a clear ignores the clip
        } else {
            SDL_RenderClear(s.renderer);
        }
    }
    Color bg = CameraBackground();
    SDL_FRect column{box.column.x, box.column.y, box.column.width, box.column.height};
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, bg.R8(), bg.G8(), bg.B8(), 255);
    SDL_RenderFillRectF(s.renderer, &column);
    // Root canvases are sized before layouts rebuild; one created since (a tool drawing right after
    // building a tree) must still land where it will be next frame.
    Canvas::FitRootCanvases();
    s.painter->Begin(box, direct);
    if (limit) {
        s.painter->LimitTo(limit);
    }
    s.canvases->Draw(*s.painter, ++s.frame);
    s.lastDrawCalls = s.painter->drawCalls();
    s.lastDirectDraws = s.painter->directDraws();
    SDL_RenderSetClipRect(s.renderer, nullptr);
}

SDL_Renderer* CreateSdlRenderer(SDL_Window* window, const RendererOptions& options, bool& software) {
    Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = nullptr;
    if (!options.software) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    }
    // Reached when software was asked for and also when no accelerated renderer could be made.
    if (!r) {
        // The software renderer ignores the vsync flag; pacing then comes from the frame loop.
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r) {
        return nullptr;
    }
    SDL_RendererInfo info;
    // Taken from what SDL reports, not from the options, because the fallback above may have given
    // a software renderer nobody asked for. Init makes the scaled cache on the strength of this
    // flag.
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return r;
}

}  // namespace

bool Renderer::Init(SDL_Window* window, const RendererOptions& options, std::string& error) {
    if (state()) {
        // The old renderer goes first. Closing it later would also uninstall the new text
        // measurer, as Shutdown sets the measurer to null.
        Shutdown();
    }
    auto s = std::make_unique<State>();
    if (!s->fonts.Open(error)) {
        return false;
    }
    s->window = window;
    s->renderer = CreateSdlRenderer(window, options, s->software);
    if (!s->renderer) {
        error = std::string("Cannot create a renderer for the window: ") + SDL_GetError();
        return false;
    }
    // A failed PNG setup does not stop the renderer from opening; it only means Shutdown has no
    // IMG_Quit to call.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0) {
        s->imageInited = true;
    }
    SDL_SetRenderDrawBlendMode(s->renderer, SDL_BLENDMODE_BLEND);
    s->measurer = std::make_unique<TtfTextMeasurer>(s->fonts);
    SetTextMeasurer(s->measurer.get());
    if (s->software) {
        s->scaled = std::make_unique<ScaledTextureCache>(s->renderer);
    }
    s->canvases = std::make_unique<CanvasRenderer>(s->renderer, s->fonts, s->scaled.get());
    s->painter = std::make_unique<Painter>(s->renderer, s->scaled.get());
    if (options.drawEveryFrame) {
        s->stage = Engine::AddStage(FrameStage::Render, [] { RenderFrameIfChanged(); });
    }
    if (!hooked) {
        World::Get().AddDestroyHook(&ForgetDestroyedText);
        hooked = true;
    }
    // Installed only once everything is built, so a failed Init leaves the renderer inactive. It
    // must come before the log line, because backendName reads the installed state.
    state() = std::move(s);
    log::Info("Renderer: " + backendName() + (state()->software ? " (software)" : ""));
    return true;
}

// Takes things down in reverse order of use: first the frame stage and the global measurer
// pointer, so nothing calls into a dying State, then the caches and the off-screen texture while
// their SDL renderer still exists, and the renderer and fonts after them. A second call returns at
// once.
void Renderer::Shutdown() {
    auto& s = state();
    if (!s) {
        return;
    }
    // Zero means no stage was added, as for tools that draw on demand.
    if (s->stage) {
        Engine::RemoveStage(s->stage);
    }
    SetTextMeasurer(nullptr);
    s->canvases.reset();
    s->painter.reset();
    s->scaled.reset();
    if (s->reference) {
        SDL_DestroyTexture(s->reference);
    }
    if (s->renderer) {
        SDL_DestroyRenderer(s->renderer);
    }
    s->fonts.Close();
    if (s->imageInited) {
        IMG_Quit();
    }
    s.reset();
}

bool Renderer::active() {
    return state() != nullptr;
}

Letterbox Renderer::windowLetterbox() {
    auto& s = state();
    if (!s) {
        // With no renderer open the answer is for a window of exactly the reference size, ignoring
        // the camera's rect.
        return Letterbox::Compute(kReferenceResolution.x, kReferenceResolution.y);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s->renderer, &w, &h);
    return Letterbox::Compute(static_cast<float>(w), static_cast<float>(h), CameraViewport());
}

void Renderer::DrawFrame() {
    auto& s = state();
    if (!s) {
        return;
    }
    // The software renderer draws into the window's surface, which the painter may blend into too.
    SDL_Surface* direct =
        s->software && !SDL_GetRenderTarget(s->renderer) ? SDL_GetWindowSurface(s->window) : nullptr;
    DrawInto(*s, windowLetterbox(), direct);
    s->shownValid = false;  // drawn, perhaps not shown: the next frame draws again
}

void Renderer::RenderFrame() {
    auto& s = state();
    if (!s) {
        return;
    }
    DrawFrame();
    SDL_RenderPresent(s->renderer);
}

bool Renderer::RenderFrameIfChanged() {
    auto& s = state();
    if (!s) {
        return false;
    }
    // A walk over the canvases that only signs what would be drawn: the lobby at rest costs that
    // instead of blending every picture again each frame.
    const Letterbox box = windowLetterbox();
    s->painter->BeginSignature(box);
    s->canvases->Draw(*s->painter, s->frame + 1);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s->renderer, &w, &h);
    const Color bg = CameraBackground();
    // What the whole frame depends on besides its calls.
    uint64_t layout = 0xCBF29CE484222325ull;
    for (uint64_t v :
         {static_cast<uint64_t>(w), static_cast<uint64_t>(h), Painter::texturesMade(),
          static_cast<uint64_t>(bg.R8()) << 16 | static_cast<uint64_t>(bg.G8()) << 8 | bg.B8()}) {
        layout = (layout ^ v) * 0x100000001B3ull;
    }
    const uint64_t signature = (s->painter->signature() ^ layout) * 0x100000001B3ull;
    if (s->shownValid && signature == s->shownSignature) {
        ++s->skipped;
        return false;
    }
    // The software renderer keeps the window's pixels between frames: when the same calls are made
    // and only some changed, only where those were and are now is drawn again.
    SDL_Rect changed{0, 0, 0, 0};
    const bool partial = s->software && s->shownValid && layout == s->shownLayout &&
                         ChangedPixels(s->shownCalls, s->painter->signedCalls(), changed) &&
                         int64_t{changed.w} * changed.h * 2 <= int64_t{w} * h;
    SDL_Surface* direct =
        s->software && !SDL_GetRenderTarget(s->renderer) ? SDL_GetWindowSurface(s->window) : nullptr;
    DrawInto(*s, box, direct, partial ? &changed : nullptr);
    SDL_RenderPresent(s->renderer);
    s->shownSignature = signature;
    s->shownLayout = layout;
    s->painter->SwapSignedCalls(s->shownCalls);
    s->shownValid = true;
    return true;
}

int64_t Renderer::lastRedrawnPixels() {
    auto& s = state();
    return s ? s->lastRedrawn : 0;
}

void Renderer::Invalidate() {
    if (auto& s = state()) {
        s->shownValid = false;
    }
}

uint64_t Renderer::skippedFrames() {
    auto& s = state();
    return s ? s->skipped : 0;
}

// Call it after DrawFrame and before presenting, since SDL leaves the back buffer's contents
// undefined once it has been shown.
SDL_Surface* Renderer::ReadWindowPixels() {
    auto& s = state();
    if (!s) {
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s->renderer, &w, &h);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out &&
        SDL_RenderReadPixels(s->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0) {
        log::Error(std::string("Cannot read the window's pixels: ") + SDL_GetError());
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

SDL_Surface* Renderer::RenderReferenceFrame() {
    auto& s = state();
    if (!s) {
        return nullptr;
    }
    const int w = static_cast<int>(kReferenceResolution.x), h = static_cast<int>(kReferenceResolution.y);
    if (!s->reference) {
        s->reference =
            SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!s->reference) {
            log::Error(std::string("Cannot make an off-screen frame: ") + SDL_GetError());
            return nullptr;
        }
    }
    // Remembered so that drawing resumes where it was; left on the off-screen texture, later
    // window frames would not reach the window.
    SDL_Texture* previous = SDL_GetRenderTarget(s->renderer);
    if (SDL_SetRenderTarget(s->renderer, s->reference) != 0) {
        log::Error(std::string("Cannot draw off screen: ") + SDL_GetError());
        return nullptr;
    }
    // The camera's rect is not passed, unlike in windowLetterbox, so a split or inset view does
    // not shrink the picture. The direct surface is null because the target is a texture.
    DrawInto(*s, Letterbox::Compute(static_cast<float>(w), static_cast<float>(h)), nullptr);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Must run before the target is put back, because SDL reads from the current one. A failed
    // read falls through, so the target is restored in that case as well.
    if (out &&
        SDL_RenderReadPixels(s->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0) {
        log::Error(std::string("Cannot read the off-screen frame: ") + SDL_GetError());
        SDL_FreeSurface(out);
        out = nullptr;
    }
    SDL_SetRenderTarget(s->renderer, previous);
    s->shownValid = false;
    return out;
}

void Renderer::RecreateTextures() {
    auto& s = state();
    if (!s) {
        return;
    }
    // Sheets and labels load again on their next draw; the caches start empty.
    s->shownValid = false;
    // The users of the scaled cache go before the cache and are built again after it, since they
    // hold its address. Fonts, measurer, frame stage and frame counter carry on unchanged.
    s->canvases.reset();
    s->painter.reset();
    s->scaled.reset();
    if (s->reference) {
        SDL_DestroyTexture(s->reference);
        s->reference = nullptr;
    }
    if (s->software) {
        s->scaled = std::make_unique<ScaledTextureCache>(s->renderer);
    }
    s->canvases = std::make_unique<CanvasRenderer>(s->renderer, s->fonts, s->scaled.get());
    s->painter = std::make_unique<Painter>(s->renderer, s->scaled.get());
    log::Warning("The graphics device was reset; textures are made again.");
}

void Renderer::SetVSync(bool on) {
    // A software renderer is skipped, as its pacing comes from the frame loop.
    if (auto& s = state(); s && !s->software) {
        SDL_RenderSetVSync(s->renderer, on ? 1 : 0);
    }
}

std::string Renderer::backendName() {
    auto& s = state();
    SDL_RendererInfo info;
    if (!s || SDL_GetRendererInfo(s->renderer, &info) != 0) {
        return {};
    }
    return info.name ? info.name : "";
}

bool Renderer::isSoftware() {
    return state() && state()->software;
}

int Renderer::lastDrawCalls() {
    return state() ? state()->lastDrawCalls : 0;
}

int Renderer::lastDirectDraws() {
    return state() ? state()->lastDirectDraws : 0;
}

int Renderer::lastDrawnGraphics() {
    return state() && state()->canvases ? state()->canvases->drawnGraphics() : 0;
}

SDL_Renderer* Renderer::sdl() {
    return state() ? state()->renderer : nullptr;
}

FontLibrary* Renderer::fonts() {
    return state() ? &state()->fonts : nullptr;
}

CanvasRenderer* Renderer::canvases() {
    return state() ? state()->canvases.get() : nullptr;
}

ScaledTextureCache* Renderer::scaledCopies() {
    return state() ? state()->scaled.get() : nullptr;
}

// The surface stays the caller's to free, whatever the result.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path) {
    if (!surface) {
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "shot.png" has no parent to create. An error in making folders is
    // not reported here; it shows up as a failed write below.
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        log::Error("Cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool SaveScreenshot(const std::string& path) {
    if (!Renderer::active()) {
        log::Error("Cannot take a screenshot: no renderer is open.");
        return false;
    }
    SDL_Surface* frame = Renderer::RenderReferenceFrame();
    if (!frame) {
        return false;
    }
    bool ok = SaveSurfacePng(frame, path);
    SDL_FreeSurface(frame);
    if (ok) {
        log::Info("Screenshot written to " + path);
    }
    return ok;
}

}  // namespace engine

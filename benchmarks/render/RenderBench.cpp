// Frame cost of the renderer at the reference resolution on SDL's software renderer: a game-like
// screen (background, panels, 12 animating guests, 60 shelf icons, 20 labels) drawn and presented
// every frame, and the cost of re-drawing one unchanged label from its cached texture.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "benchmarks/support/SoftwareWindow.h"
#include "benchmarks/support/Summary.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// The index wraps round the sheet, so an index past the end still gives a sprite: with 16 sprites,
// index 59 gives 59 % 16 = 11. The result is null when the sheet is missing or empty. Otherwise it
// points into the sheet's own vector and must not outlive it.
const Sprite* SpriteAt(const char* sheetPath, int index) {
    const SpriteSheet* sheet = Resources::LoadSpriteSheet(sheetPath);
    if (!sheet || sheet->sprites.empty()) {
        return nullptr;
    }
    return &sheet->sprites[static_cast<size_t>(index) % sheet->sprites.size()];
}

GameObject* Rect(GameObject* parent, Vector2 size, Vector2 at) {
    GameObject* go = GameObject::Create("R", parent->transform());
    go->transform()->SetSizeDelta(size);
    go->transform()->SetAnchoredPosition(at);
    return go;
}

// Build creates the scene and Animate moves it. The two vectors are filled in step, so
// guestSheets[i] always belongs to guests[i]. Build appends to both, so call it once per instance.
struct GameScreen {
    std::vector<Image*> guests;
    std::vector<const SpriteSheet*> guestSheets;

    void Build() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* bg = Rect(canvas, {1080, 1920}, {})->AddComponent<Image>();
        bg->SetColor(Color::FromBytes(0x2B, 0x2D, 0x3B));
        // Counter and HUD panels (nine-sliced).
        for (int i = 0; i < 4; ++i) {
            // Panel centres sit 520 apart at y = 780, 260, -260 and -780; at 260 tall, neighbours
            // leave a gap of 260.
            auto* panel = Rect(canvas, {1000, 260}, {0, 780.f - i * 520})->AddComponent<Image>();
            panel->SetSprite(SpriteAt("Sprites/UI/UI_Kit", 0));
            panel->SetType(Image::Type::Sliced);
        }
        // A filled bar.
        auto* bar = Rect(canvas, {900, 40}, {0, 880})->AddComponent<Image>();
        bar->SetColor(Color::FromBytes(0xF2, 0xA6, 0x5A));
        bar->SetType(Image::Type::Filled);
        bar->SetFillAmount(0.6f);
        // Twelve guests in two rows, animated by frame.
        for (int i = 0; i < 12; ++i) {
            std::string path = "Sprites/Guest/Guest_" + std::to_string(i);
            // A null sheet is stored too, which keeps the indices aligned with guests; Animate
            // checks for it.
            guestSheets.push_back(Resources::LoadSpriteSheet(path));
            // i % 6 is the column and the integer division i / 6 the row: guest 7 is column 1, row
            // 1, at x = -270, y = 100. Animate computes the same home position, so change both
            // together.
            auto* g = Rect(canvas, {160, 280}, {-450.f + (i % 6) * 180, 420.f - (i / 6) * 320})
                          ->AddComponent<Image>();
            g->SetSprite(SpriteAt(path.c_str(), 0));
            g->SetPreserveAspect(true);
            guests.push_back(g);
        }
        // Sixty shelf icons.
        for (int i = 0; i < 60; ++i) {
            // Ten icons to a row, 100 apart: icon 59 is column 9, row 5, at x = 450, y = -750.
            auto* icon = Rect(canvas, {90, 90}, {-450.f + (i % 10) * 100, -250.f - (i / 10) * 100})
                             ->AddComponent<Image>();
            icon->SetSprite(SpriteAt("Sprites/UI/Icon/UI_Icon_Burn", i));
        }
        // Twenty labels.
        const char* words[] = {"영업 시간", "12,345", "Lv.7", "손님 대기", "<color=#FFDF92>화력</color> 80%"};
        // The remainders vary the labels independently: the five texts repeat in turn, seven
        // labels use TitleBold, and five carry an outline. Two columns of ten rows put label 19 at
        // x = 270, y = -630.
        for (int i = 0; i < 20; ++i) {
            auto* t = Rect(canvas, {480, 70}, {-270.f + (i % 2) * 540, 900.f - (i / 2) * 170})
                          ->AddComponent<Text>();
            t->SetFont(i % 3 == 0 ? "TitleBold" : "Body");
            t->SetFontSize(44);
            t->SetAlignment(TextAnchor::MiddleCenter);
            t->SetColor(Color::FromBytes(0xFF, 0xF4, 0xDC));
            t->SetText(words[i % 5]);
            if (i % 4 == 0) {
                auto* o = t->gameObject()->AddComponent<Outline>();
                o->SetEffectColor(Color::FromBytes(0x4A, 0x35, 0x2C));
                o->SetEffectDistance({3, -3});
            }
        }
    }

    // Everything set here is computed from the frame number alone and nothing accumulates, so a
    // given frame gives the same picture on every run.
    void Animate(int frame) {
        for (size_t i = 0; i < guests.size(); ++i) {
            const SpriteSheet* sheet = guestSheets[i];
            if (sheet && !sheet->sprites.empty()) {
                // The sprite changes every 8 frames, and adding i staggers the guests. At frame 17
                // guest 3 takes 17 / 8 + 3 = 5, which in a four-sprite sheet wraps to sprite 1.
                guests[i]->SetSprite(
                    &sheet->sprites[static_cast<size_t>(frame / 8 + i) % sheet->sprites.size()]);
            }
            // Guests walk along their row and back.
            float step = static_cast<float>((frame * 3 + static_cast<int>(i) * 40) % 240) - 120;
            Vector2 home{-450.f + static_cast<float>(i % 6) * 180, 420.f - static_cast<float>(i / 6) * 320};
            guests[i]->transform()->SetAnchoredPosition({home.x + std::abs(step) - 60, home.y});
        }
    }
};

// The library may call this several times with different iteration counts, so each call resets the
// world and builds its own screen. Building and the first frame stay outside the timed loop.
void BM_RenderGameScreen(benchmark::State& state) {
    World::Get().Reset();
    GameScreen screen;
    screen.Build();
    int frame = 0;
    Renderer::RenderFrame();  // warm the caches
    for (auto _ : state) {
        screen.Animate(++frame);
        Renderer::RenderFrame();
    }
    World::Get().Reset();
}
BENCHMARK(BM_RenderGameScreen)->Unit(benchmark::kMillisecond);

// Draws the canvas straight through CanvasRenderer instead of RenderFrame, so the figure leaves
// out the rest of the frame. The draw before the loop pays for rasterising the label once.
void BM_TextRedrawCached(benchmark::State& state) {
    World::Get().Reset();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* t = Rect(canvas, {600, 100}, {})->AddComponent<Text>();
    t->SetFont("Title");
    t->SetFontSize(48);
    t->SetText("오늘의 매출 12,345원");
    Painter painter(Renderer::sdl());
    painter.Begin(Renderer::windowLetterbox());
    CanvasRenderer& canvases = *Renderer::canvases();
    uint64_t frame = 1;
    canvases.Draw(painter, frame);
    for (auto _ : state) {
        canvases.Draw(painter, ++frame);
    }
    World::Get().Reset();
}
BENCHMARK(BM_TextRedrawCached)->Unit(benchmark::kMicrosecond);

// Takes a copy, so sorting leaves the caller's samples in order. The rank is rounded to the
// nearest index: for 600 samples the median is v[300] and p = 0.99 gives v[593]. The vector must
// not be empty, because size() - 1 would wrap.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

/// The summary figures, timed frame by frame so the tail shows.
void Summarise() {
    using Clock = std::chrono::steady_clock;
    World::Get().Reset();
    GameScreen screen;
    screen.Build();
    Renderer::RenderFrame();
    std::vector<double> ms;
    for (int frame = 1; frame <= 600; ++frame) {
        auto start = Clock::now();
        screen.Animate(frame);
        Renderer::RenderFrame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Takes the game screen away before the second measurement, which is meant to draw the label
    // alone.
    World::Get().Reset();
    bench::Summary("render_frame_median_ms", Percentile(ms, 0.5), "ms");
    bench::Summary("render_frame_p99_ms", Percentile(ms, 0.99), "ms");

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* t = Rect(canvas, {600, 100}, {})->AddComponent<Text>();
    t->SetFont("Title");
    t->SetFontSize(48);
    t->SetText("오늘의 매출 12,345원");
    Painter painter(Renderer::sdl());
    painter.Begin(Renderer::windowLetterbox());
    CanvasRenderer& canvases = *Renderer::canvases();
    canvases.Draw(painter, 1);
    // Read after the first draw, so the label's initial rasterisation is not counted. Any later
    // rise means the cache missed during the timed draws.
    uint64_t before = canvases.textCache().stats().rasterized;
    const int kDraws = 20000;
    auto start = Clock::now();
    for (int i = 0; i < kDraws; ++i) {
        // Frame numbers carry on from the 1 used above, running from 2 to 20001.
        canvases.Draw(painter, 2 + static_cast<uint64_t>(i));
    }
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kDraws;
    // A cache miss only prints a warning; the figure is still reported below.
    if (canvases.textCache().stats().rasterized != before) {
        std::fprintf(stderr, "the unchanged label was rasterised again\n");
    }
    World::Get().Reset();
    bench::Summary("text_redraw_cached_us", us, "us");
}

}  // namespace

int main(int argc, char** argv) {
    log::SetConsoleEnabled(false);
    // Must come before any benchmark, since they use the renderer straight away, and it stays
    // alive until main returns.
    bench::SoftwareWindow screen;
    if (!screen.ready()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Summarise();
    benchmark::Shutdown();
    return 0;
}

// bungeo in a browser page: the same game as the desktop's, on the page's canvas. The backend is the
// in-process service on SQLite, its files kept in the browser's IndexedDB; "?backend=URL" in the
// page's address plays on a bungeo-server instead. See docs/web.md.

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Boot.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebPage.h"
#include "engine/render/Renderer.h"
#include "game/backend/BackendSettings.h"
#include "game/cooking/BurnController.h"
#include "game/cooking/PenController.h"
#include "game/cooking/PenManager.h"
#include "game/present/Util.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"
#include "game/state/Define.h"
#include "game/state/GameManager.h"
#include "game/state/Managers.h"
#include "web/compat/SqliteVfs.h"

namespace {

/// An object's box on the page, in CSS pixels from the canvas's top-left corner, as JSON
/// {"x","y","w","h"}; "null" when it is not on show.
std::string PageBox(const engine::GameObject* object) {
    if (!object || !object->activeInHierarchy()) {
        return "null";
    }
    engine::Vector2 corners[4];
    object->transform()->GetRootCorners(corners);
    const engine::Letterbox& box = engine::Renderer::windowLetterbox();
    const float density = engine::Platform::pixelDensity();
    engine::Vector2 a = box.CanvasToOutput(corners[0]) / density;
    engine::Vector2 b = box.CanvasToOutput(corners[2]) / density;
    nlohmann::json j = {{"x", std::min(a.x, b.x)},
                        {"y", std::min(a.y, b.y)},
                        {"w", std::abs(b.x - a.x)},
                        {"h", std::abs(b.y - a.y)}};
    return j.dump();
}

std::string& Answer() {
    static std::string text;
    return text;
}

}  // namespace

// What the page can ask the game (the browser test, the benchmark): where a named object is on the
// page, where a pan is, and the state a player sees. Each answer is JSON, valid until the next call.
extern "C" {

/// `name` is an object's name (or "@Root/path"), "Parent>Name" for the first object so named
/// somewhere under Parent, and "...#N" for the N-th child of what comes before.
EMSCRIPTEN_KEEPALIVE const char* bungeo_find(const char* name) {
    std::string_view text(name);
    int child = -1;
    if (size_t hash = text.rfind('#'); hash != std::string_view::npos) {
        child = std::atoi(std::string(text.substr(hash + 1)).c_str());
        text = text.substr(0, hash);
    }
    engine::GameObject* object = nullptr;
    if (size_t under = text.find('>'); under != std::string_view::npos) {
        engine::GameObject* parent = engine::World::Get().Find(text.substr(0, under));
        object = parent ? Util::FindChild(parent, text.substr(under + 1), true) : nullptr;
    } else {
        object = engine::World::Get().Find(text);
    }
    if (object && child >= 0) {
        engine::RectTransform* t = object->transform();
        object = child < t->childCount() ? t->GetChild(child)->gameObject() : nullptr;
    }
    Answer() = PageBox(object);
    return Answer().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* bungeo_pan(int index) {
    const engine::GameObject* pan = nullptr;
    if (Managers::Instance() && engine::World::Get().activeSceneName() == "Game") {
        const auto& pens = Managers::Pen().pens;
        if (index >= 0 && static_cast<size_t>(index) < pens.size() && pens[static_cast<size_t>(index)]) {
            pan = pens[static_cast<size_t>(index)]->gameObject();
        }
    }
    Answer() = PageBox(pan);
    return Answer().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* bungeo_state() {
    nlohmann::json j = {{"scene", engine::World::Get().activeSceneName()},
                        {"firstFrameMs", engine::web::FirstFrameMilliseconds()}};
    if (Managers::Instance()) {
        j["gold"] = Managers::Game().burnGold();
    }
    if (Managers::Instance() && engine::World::Get().activeSceneName() == "Game") {
        // The grill's pans hold their pastries only while the day's screen is on show.
        int poured = 0;
        for (const PenController* pen : Managers::Pen().pens) {
            if (pen && pen->burn && pen->burn->gameObject()->activeSelf()) {
                ++poured;
            }
        }
        j["pastries"] = poured;
    }
    Answer() = j.dump();
    return Answer().c_str();
}

}  // extern "C"

int main() {
    if (!InstallBrowserSqliteVfs()) {
        engine::log::Error("SQLite has no file system to build on; the built-in backend cannot start");
    }
    engine::BootOptions boot;
    boot.identity = GameIdentity();
    boot.dataDir = std::string(engine::web::PersistentDir()) + "/" + boot.identity.dataDirName;
    boot.assetRoot = "/assets";
    if (!engine::Boot(boot)) {
        engine::log::Error("Cannot use the data directory " + engine::Paths::DataDir().string() +
                           "; the game runs without a log file");
    }
    RegisterGameComponents();
    engine::net::Http::Install();

    BackendSettings& backend = BackendSettings::Current();
    std::string backendUrl = engine::web::PageParameter("backend");
    if (backendUrl == "page") {
        // The bungeo-server that served this page.
        backendUrl = engine::web::PageOrigin();
    }
    if (!backendUrl.empty()) {
        while (!backendUrl.empty() && backendUrl.back() == '/') {
            backendUrl.pop_back();
        }
        backend.transport = BackendSettings::Transport::Http;
        backend.httpUrl = backendUrl;
    } else {
        // Every write the service commits is in IndexedDB before the game hears it went through.
        backend.persistStorage = [] { return engine::web::FlushStorageAndWait(); };
    }

    engine::PlatformOptions platform;
    platform.width = 540;
    platform.height = 960;
    std::string error;
    if (!engine::Platform::Init(platform, error)) {
        engine::log::Error("bungeo: " + error);
        return 1;
    }
    engine::World::Get().LoadScene(Define::SceneName(Define::Scene::Loading));
    engine::web::RunMainLoop();
    return 0;
}

// bungeo-gallery: renders every template under Prefabs/UI on a neutral 1080 x 1920 canvas, one PNG
// each, plus an index.html that shows them side by side: a set per language at the templates' text
// size and at 150 % (ko/, en/, ko-150/, en-150/), and an index.html over the sets. Runs headless (SDL's dummy
// video driver and the software renderer) unless --window is given.

#include <SDL.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/platform/Boot.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/resource/Resources.h"
#include "engine/resource/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextMeasurer.h"
#include "game/present/lang/Strings.h"
#include "game/root/GameComponents.h"
#include "game/root/GameIdentity.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one Render call. Either `file` or `error` is filled in: main counts failures by a
// non-empty error, and WriteIndex shows a picture when `file` is set.
struct Shot {
    std::string path;  // "Popup/Popup_Update", relative to Prefabs/UI
    std::string file;  // the PNG's name, empty when it could not be made
    std::string error;
};

/// Every template path under Prefabs/UI, sorted.
std::vector<std::string> FindTemplates(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing folder gives an empty list rather than an error. main takes that as the sign to
    // look in the source tree's assets.
    if (!fs::is_directory(root, ec)) {
        return out;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            // The path is made relative and loses its extension, so Popup/Popup_Update.json under
            // the root becomes "Popup/Popup_Update". generic_string keeps forward slashes, which
            // the folder tests in PlaceLikeTheUiManager need.
            fs::path rel = fs::relative(entry.path(), root);
            rel.replace_extension();
            out.push_back(rel.generic_string());
        }
    }
    // Directory iteration has no defined order; sorting gives each run and each set the same
    // sequence.
    std::sort(out.begin(), out.end());
    return out;
}

// Makes text fit for element content and for attributes in double quotes. Each input character is
// looked at once, so the ampersands it writes are not escaped again: a<b&c becomes a&lt;b&amp;c.
// Bytes of UTF-8 text pass through unchanged.
std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

/// A root canvas of the reference size on a neutral mid-tone, with a stretched stage to hold the
/// template (as the UI roots of a scene would).
engine::GameObject* BuildStage() {
    engine::GameObject* canvas = engine::GameObject::Create("@Gallery");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::CanvasScaler>();
    engine::GameObject* backdrop = engine::GameObject::Create("Backdrop", canvas->transform());
    // Anchors at opposite corners with a size delta of zero make the rectangle as large as its
    // parent, whatever the canvas size.
    backdrop->transform()->SetAnchorMin({0, 0});
    backdrop->transform()->SetAnchorMax({1, 1});
    backdrop->transform()->SetSizeDelta({0, 0});
    backdrop->AddComponent<engine::Image>()->SetColor(engine::Color::FromBytes(0x80, 0x82, 0x8C));
    // A sibling of the backdrop, not its child. The template is instantiated under this object, so
    // it has a full-size parent to stretch against.
    engine::GameObject* stage = engine::GameObject::Create("Stage", canvas->transform());
    stage->transform()->SetAnchorMin({0, 0});
    stage->transform()->SetAnchorMax({1, 1});
    stage->transform()->SetSizeDelta({0, 0});
    return stage;
}

/// Places a copy the way the UI manager would show it: screens (and the layouts they embed), popups,
/// effects and the tutorial's panel fill the canvas, the alarm banner spans its width; sub items
/// keep their own size.
void PlaceLikeTheUiManager(const std::string& path, engine::RectTransform* rt) {
    // rfind with start 0 can match at the very beginning only, which makes it a prefix test. The
    // slash in each folder name keeps a folder such as "PopupOld/" from matching.
    auto starts = [&](const char* folder) { return path.rfind(folder, 0) == 0; };
    if (starts("Popup/") || starts("Scene/") || starts("Effect/") || starts("Tutorial/") ||
        starts("Layout/")) {
        // Resets scale, anchors, pivot, size and position together, because the template may carry
        // other values for each of them and one left over would shift or shrink the picture.
        rt->SetLocalScale({1, 1, 1});
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({0, 0});
        rt->SetAnchoredPosition({0, 0});
    } else if (path == "SubItem/Alarm") {
        rt->SetLocalScale({1, 1, 1});
        // Both anchors lie at half height and span the full width. The size delta therefore adds
        // nothing to the width and gives the height, 130 units around the middle.
        rt->SetAnchorMin({0, 0.5f});
        rt->SetAnchorMax({1, 0.5f});
        rt->SetSizeDelta({0, 130});
    }
}

// Makes one picture in a fresh world and reports trouble in the Shot instead of stopping, so one
// broken template does not keep the others from being drawn. Uses the language and text scale that
// main has set.
Shot Render(const std::string& path, const fs::path& outDir, int frames) {
    Shot shot{path, {}, {}};
    // Clears what the previous template left, so it cannot show up in this picture.
    engine::World::Get().Reset();
    engine::GameObject* stage = BuildStage();
    const engine::Template* t = engine::Resources::LoadTemplate("Prefabs/UI/" + path);
    if (!t) {
        shot.error = "cannot be loaded (see the log)";
        return shot;
    }
    engine::GameObject* copy = t->Instantiate(stage->transform());
    if (!copy) {
        shot.error = "cannot be instantiated (see the log)";
        return shot;
    }
    PlaceLikeTheUiManager(path, copy->transform());
    // Let layouts settle and opening animations finish.
    for (int i = 0; i < frames; ++i) {
        engine::Engine::Frame(1.f / 60);
    }
    std::string file = path;
    // Slashes become dashes so that all pictures of a set lie in one folder: "Popup/Popup_Update"
    // is saved as "Popup-Popup_Update.png".
    std::replace(file.begin(), file.end(), '/', '-');
    file += ".png";
    if (engine::SaveScreenshot((outDir / file).string())) {
        shot.file = file;
    } else {
        shot.error = "cannot be rendered (see the log)";
    }
    return shot;
}

/// One series of pictures: a language at a text size.
struct Set {
    Language language;
    int percent;
    // Korean at 100 gives "ko" and at 150 "ko-150". main creates the folder and WriteSetsIndex
    // links to it through this method, so the two stay in step.
    std::string Folder() const {
        return std::string(strings::Code(language)) + (percent == 100 ? "" : "-" + std::to_string(percent));
    }
};

// Writes the page of one set into the folder that holds its pictures, so the image links are bare
// file names. A template that failed is listed as well, with its error in place of the picture.
bool WriteIndex(const fs::path& outDir, const std::vector<Shot>& shots, const Set& set) {
    // The open is not tested here: on a failed stream the writes below do nothing, and the test at
    // the end returns false.
    std::ofstream html(outDir / "index.html");
    // Pictures are shown at 270 x 480, a quarter of the 1080 x 1920 canvas in each direction, so
    // the proportions are kept.
    html << "<!DOCTYPE html>\n<html lang=\"" << strings::Code(set.language)
         << "\"><head><meta charset=\"utf-8\">\n"
            "<title>bungeo templates</title>\n<style>\n"
            "body{background:#262B4D;color:#FFF4DC;font-family:sans-serif;margin:24px}\n"
            "h1{font-weight:normal}\n"
            "main{display:flex;flex-wrap:wrap;gap:24px}\n"
            "figure{margin:0;width:270px}\n"
            "figure img{width:270px;height:480px;display:block;border:1px solid #8FA0EB;background:#000}\n"
            "figcaption{font-size:14px;margin-top:6px;word-break:break-all}\n"
            ".error{color:#D33A3E}\n"
            "</style></head><body>\n<h1>Templates under Prefabs/UI ("
         << shots.size() << "), " << strings::NativeName(set.language) << ", text " << set.percent
         << " %</h1>\n<p><a href=\"../index.html\">all sets</a></p>\n<main>\n";
    for (const Shot& s : shots) {
        html << "<figure>";
        if (!s.file.empty()) {
            html << "<a href=\"" << HtmlEscape(s.file) << "\"><img src=\"" << HtmlEscape(s.file)
                 << "\" alt=\"" << HtmlEscape(s.path) << "\"></a>";
        }
        html << "<figcaption>" << HtmlEscape(s.path);
        if (!s.error.empty()) {
            html << " <span class=\"error\">" << HtmlEscape(s.error) << "</span>";
        }
        html << "</figcaption></figure>\n";
    }
    html << "</main>\n</body></html>\n";
    return static_cast<bool>(html);
}

// Writes the top page, one link per set. The links are relative, so the whole output folder can be
// moved.
bool WriteSetsIndex(const fs::path& outDir, const std::vector<Set>& sets) {
    std::ofstream html(outDir / "index.html");
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>bungeo templates</title>\n"
            "<style>body{background:#262B4D;color:#FFF4DC;font-family:sans-serif;margin:24px}"
            "a{color:#F2B6C0}</style></head><body>\n<h1>Templates under Prefabs/UI</h1>\n<ul>\n";
    for (const Set& set : sets) {
        html << "<li><a href=\"" << set.Folder() << "/index.html\">" << strings::NativeName(set.language)
             << ", text " << set.percent << " %</a></li>\n";
    }
    html << "</ul>\n</body></html>\n";
    return static_cast<bool>(html);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bungeo-gallery: a picture of every UI template"};
    std::string outDir;
    std::string filter;
    int frames = 90;
    bool window = false;
    app.add_option("OUT_DIR", outDir, "Folder for the PNGs and index.html (created)")->required();
    app.add_option("--filter", filter, "Only templates whose path contains this text");
    app.add_option("--frames", frames, "Frames to run before each picture")->check(CLI::NonNegativeNumber);
    app.add_flag("--window", window, "Use the real video driver instead of SDL's dummy one");
    CLI11_PARSE(app, argc, argv);

    if (!window) {
        // Must come before the platform starts SDL, which reads this variable when it opens its
        // video driver. The last argument, 0, keeps a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    }
    std::error_code ec;
    // A folder that exists already is not an error, so a run can write over an earlier one.
    fs::create_directories(outDir, ec);
    if (ec) {
        std::cerr << "bungeo-gallery: cannot create " << outDir << ": " << ec.message() << "\n";
        return 1;
    }
    engine::BootOptions boot;
    boot.identity = GameIdentity();
    // Keeps the data directory inside the output folder, apart from the one the game uses for a
    // player.
    boot.dataDir = fs::path(outDir) / ".data";
    boot.initDataDir = false;
    engine::Boot(boot);
    RegisterGameComponents();

    engine::PlatformOptions platform;
    // Stays true with --window as well: that flag changes the video driver and the renderer, not
    // whether the window is hidden.
    platform.hidden = true;
    platform.softwareRenderer = !window;
    platform.audio = false;
    // Half the reference canvas in each direction, so the 9:16 shape is the same.
    platform.width = 540;
    platform.height = 960;
    std::string error;
    if (!engine::Platform::Init(platform, error)) {
        std::cerr << "bungeo-gallery: " << error << "\n";
        return 1;
    }

    fs::path root = engine::Paths::AssetRoot() / "Prefabs" / "UI";
    std::vector<std::string> templates = FindTemplates(root);
    // Falls back to the source tree's assets when the asset root holds no UI templates.
    if (templates.empty()) {
        root = engine::Paths::SourceAssetRoot() / "Prefabs" / "UI";
        templates = FindTemplates(root);
    }
    const std::vector<Set> sets = {
        {Language::Korean, 100}, {Language::English, 100}, {Language::Korean, 150}, {Language::English, 150}};
    int failures = 0;
    size_t shown = 0;
    bool indexed = true;
    for (const Set& set : sets) {
        // Language and text scale are global settings that apply to each Render until the next
        // set, so they must be set before the first template is instantiated. 150 percent becomes
        // a scale of 1.5.
        strings::SetLanguage(set.language);
        engine::SetTextScale(static_cast<float>(set.percent) / 100.f);
        const fs::path setDir = fs::path(outDir) / set.Folder();
        fs::create_directories(setDir, ec);
        std::vector<Shot> shots;
        for (const std::string& path : templates) {
            // A case-sensitive match anywhere in the path: "Popup" keeps "Popup/Popup_Update". An
            // empty filter keeps everything.
            if (!filter.empty() && path.find(filter) == std::string::npos) {
                continue;
            }
            Shot shot = Render(path, setDir, frames);
            std::cout << (shot.error.empty() ? "ok    " : "FAILED") << " " << set.Folder() << " " << path
                      << (shot.error.empty() ? "" : ": " + shot.error) << "\n";
            // The comparison adds 1 for a failed shot and 0 otherwise. The total runs over all
            // sets, while `shown` below is the size of one: 10 templates with one broken
            // everywhere print as 10 templates in 4 sets, 4 failed.
            failures += !shot.error.empty();
            shots.push_back(std::move(shot));
        }
        // Render clears the world on entry, so the last template of the set is still alive until
        // this call.
        engine::World::Get().Reset();
        // The write stands on the left of && so that it runs even after an earlier page has
        // failed.
        indexed = WriteIndex(setDir, shots, set) && indexed;
        shown = shots.size();
    }
    indexed = WriteSetsIndex(outDir, sets) && indexed;
    engine::Platform::Shutdown();
    if (!indexed) {
        std::cerr << "bungeo-gallery: cannot write the index pages under " << outDir << "\n";
        return 1;
    }
    std::cout << shown << " templates in " << sets.size() << " sets, " << failures << " failed; see "
              << (fs::path(outDir) / "index.html").string() << "\n";
    // One failed template is enough for a non-zero exit, though the pages have been written by
    // then.
    return failures == 0 ? 0 : 1;
}

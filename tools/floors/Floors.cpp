/*
 * Checks quoted includes against a plan of layers and floors by comparing paths as text. Parse
 * builds the plan, in which a floor's index within its layer is its height. Scan gathers the
 * source files and hands each include to Check, and Describe turns the violations into report
 * lines. Check settles includes between different layers from fixed lists, and asks Locate for the
 * two floors only when both files share a layer. No state is kept between calls.
 */
#include "tools/floors/Floors.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace floors {

namespace {

// These names are the layers Parse accepts, the prefixes SplitLayer recognises and the directories
// Scan visits. What each may include is set separately in Forbidden, so a new layer needs both
// places considered.
constexpr std::array<std::string_view, 4> kLayers = {"service", "engine", "game", "app"};

std::string Trim(std::string_view s) {
    const size_t begin = s.find_first_not_of(" \t\r");
    // A blank string has no first character to keep, so it ends here before begin is used as an
    // offset. Stripping '\r' lets files with CRLF line endings parse the same way.
    if (begin == std::string_view::npos) {
        return {};
    }
    const size_t end = s.find_last_not_of(" \t\r");
    return std::string(s.substr(begin, end - begin + 1));
}

/// The layers `layer` may not include.
std::vector<std::string_view> Forbidden(std::string_view layer) {
    if (layer == "service") {
        return {"engine", "game", "app"};
    }
    if (layer == "engine") {
        return {"game", "app"};
    }
    if (layer == "game") {
        return {"app"};
    }
    // Among the known layers only "app" gets here, and nothing is closed to it.
    return {};
}

/// Splits "game/cooking/Pan.h" into its layer and the rest; the layer is empty for other paths.
std::pair<std::string, std::string> SplitLayer(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) {
        return {};
    }
    const std::string layer = path.substr(0, slash);
    // A first folder that is no layer, as in "tools/cook/Synth.h", gives two empty strings, which
    // Check takes as outside the rules.
    if (std::find(kLayers.begin(), kLayers.end(), layer) == kLayers.end()) {
        return {};
    }
    return {layer, path.substr(slash + 1)};
}

bool IsSource(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

/// The quoted path of an `#include "…"` line; empty for any other line.
std::string QuotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') {
        return {};
    }
    // Blanks may stand on either side of the hash, so "  #  include" is still recognised. An
    // angle-bracket include is turned away further down, where a quote must follow the word.
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) {
        return {};
    }
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') {
        return {};
    }
    const size_t end = line.find('"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

}  // namespace

std::optional<Plan> Parse(const std::string& text, ParseError* error) {
    Plan plan;
    // Folders already listed, kept per layer across lines, so two layers may each have a folder of
    // the same name.
    std::map<std::string, std::set<std::string>> seen;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Captures number by reference, so the error carries the line being read when it is called,
    // counted from 1.
    auto fail = [&](std::string message) -> std::optional<Plan> {
        if (error) {
            *error = {number, std::move(message)};
        }
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++number;
        // Without a hash, find returns npos and substr keeps the whole line. A comment may
        // therefore also follow the folders.
        const std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) {
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            return fail("expected \"layer: folder …\"");
        }
        const std::string layer = Trim(std::string_view(line).substr(0, colon));
        if (std::find(kLayers.begin(), kLayers.end(), layer) == kLayers.end()) {
            return fail("unknown layer \"" + layer + "\"");
        }
        std::istringstream words(line.substr(colon + 1));
        std::vector<std::string> folders;
        for (std::string folder; words >> folder;) {
            // Dropping trailing slashes makes "views/hud/" and "views/hud" the same folder, and
            // Locate relies on names without one when it looks for the separator itself.
            while (!folder.empty() && folder.back() == '/') {
                folder.pop_back();
            }
            if (folder.empty() || !seen[layer].insert(folder).second) {
                return fail("folder \"" + folder + "\" listed twice in layer " + layer);
            }
            folders.push_back(folder);
        }
        if (folders.empty()) {
            return fail("no folders on the line");
        }
        // The first line of a layer creates its entry. Later ones append, so heights follow the
        // order of that layer's own lines even when lines of other layers stand between them.
        plan.layers[layer].floors.push_back(std::move(folders));
    }
    return plan;
}

std::optional<Place> Locate(const Layer& layer, const std::string& path) {
    std::optional<Place> best;
    for (size_t f = 0; f < layer.floors.size(); ++f) {
        for (const std::string& folder : layer.floors[f]) {
            // The slash test stops "cooking" from claiming "cookingtools/Pan.h". The length test
            // comes first and keeps the index inside the path.
            const bool holds = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                               path[folder.size()] == '/';
            // The longest match wins whatever the line order: with "views" and "views/hud" both
            // listed, "views/hud/Roof.h" belongs to "views/hud".
            if (holds && (!best || folder.size() > best->folder.size())) {
                best = Place{f, folder};
            }
        }
    }
    return best;
}

std::string Check(const Plan& plan, const std::string& file, const std::string& include) {
    const auto [fromLayer, fromPath] = SplitLayer(file);
    const auto [toLayer, toPath] = SplitLayer(include);
    if (fromLayer.empty() || toLayer.empty()) {
        return {};
    }
    // Floors play no part between layers, so this branch returns before any folder is looked up.
    if (fromLayer != toLayer) {
        const std::vector<std::string_view> forbidden = Forbidden(fromLayer);
        if (std::find(forbidden.begin(), forbidden.end(), toLayer) != forbidden.end()) {
            return fromLayer + "/ may not include " + toLayer + "/";
        }
        return {};
    }
    const auto layer = plan.layers.find(fromLayer);
    if (layer == plan.layers.end()) {
        return {};
    }
    const std::optional<Place> from = Locate(layer->second, fromPath);
    const std::optional<Place> to = Locate(layer->second, toPath);
    if (!from) {
        return {};  // reported once per file by Scan
    }
    if (!to) {
        return "the included file lies on no floor of " + fromLayer;
    }
    // The folders compared are the listed ones, so two sub-folders of a listed "views" may include
    // each other. This has to come before the sibling test, because a folder is on the same floor
    // as itself.
    if (from->folder == to->folder || to->floor < from->floor) {
        return {};
    }
    // With data on floor 0, state on 1, and cooking and stand on 2, cooking may include state,
    // cooking and stand are siblings here, and state including cooking falls through to the last
    // message.
    if (to->floor == from->floor) {
        return fromLayer + "/" + from->folder + " and " + fromLayer + "/" + to->folder +
               " are siblings on one floor";
    }
    return fromLayer + "/" + from->folder + " reaches up to " + fromLayer + "/" + to->folder +
           ", a higher floor";
}

std::vector<Violation> Scan(const Plan& plan, const std::filesystem::path& root) {
    std::vector<Violation> out;
    std::vector<std::filesystem::path> files;
    for (std::string_view layer : kLayers) {
        const std::filesystem::path dir = root / layer;
        // A missing layer directory is skipped, as the recursive iterator would throw on it.
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && IsSource(entry.path())) {
                files.push_back(entry.path());
            }
        }
    }
    // Directory iteration has no specified order, so sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        // The generic form uses '/' on every platform, which SplitLayer and Locate search for.
        const std::string file = path.lexically_relative(root).generic_string();
        const auto [layer, inLayer] = SplitLayer(file);
        const auto lines = plan.layers.find(layer);
        // The empty include marks a violation of the file itself, which Describe prints without an
        // include part. The file's lines are still read, since its includes of other layers can be
        // checked without a floor.
        if (lines != plan.layers.end() && !Locate(lines->second, inLayer)) {
            out.push_back({file, 1, {}, "the file lies on no floor of " + layer});
        }
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string include = QuotedInclude(line);
            if (include.empty()) {
                continue;
            }
            if (std::string rule = Check(plan, file, include); !rule.empty()) {
                out.push_back({file, number, include, std::move(rule)});
            }
        }
    }
    return out;
}

std::string Describe(const Violation& v) {
    // A full line reads: game/state/A.h:3: include "game/stand/B.h": game/state reaches up to
    // game/stand, a higher floor.
    std::string text = v.file + ":" + std::to_string(v.line) + ": ";
    if (!v.include.empty()) {
        text += "include \"" + v.include + "\": ";
    }
    return text + v.rule;
}

}  // namespace floors

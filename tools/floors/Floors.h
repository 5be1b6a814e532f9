#pragma once

// The floors check: which folder of a layer may include which. The floors file lists each layer's
// folders bottom to top, one floor a line:
//
//   # comment
//   game: data
//   game: state
//   game: cooking stand
//
// A file may include its own folder and the folders on lower lines of its layer; folders on one line
// are siblings and may not include each other. A sub-folder belongs to the nearest listed folder
// above it. Between layers: the engine includes no game or app code, the service no engine, game or
// app code, the game no app code. A layer without lines is checked only between layers.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace floors {

/// One layer's floors, bottom first; each floor is its sibling folders ("skills", "views/hud").
struct Layer {
    std::vector<std::vector<std::string>> floors;
};

struct Plan {
    std::map<std::string, Layer> layers;
};

/// A line of the floors file that could not be read.
struct ParseError {
    int line = 0;
    std::string message;
};

/// Reads the floors file's text. Fails on a line without "layer:", a line with no folders, and a
/// folder listed twice in a layer.
std::optional<Plan> Parse(const std::string& text, ParseError* error = nullptr);

/// One include that breaks a rule.
struct Violation {
    std::string file;  ///< relative to the scanned root, with '/' separators
    int line = 0;
    std::string include;
    std::string rule;
};

/// The floor of `path` (relative to its layer's root, such as "cooking/Pan.h" or "views/hud/Roof.h"):
/// the index of its line and the listed folder it belongs to; none when no listed folder holds it.
struct Place {
    size_t floor = 0;
    std::string folder;
};
std::optional<Place> Locate(const Layer& layer, const std::string& path);

/// The rule `include` (as written between the quotes) breaks when `file` (relative to the root)
/// includes it; empty when it is allowed.
std::string Check(const Plan& plan, const std::string& file, const std::string& include);

/// The lines of C++ `text` that declare a `std::function` variable where every caller can reach
/// it: at namespace scope (static, inline or neither), or as a static member of a class. Those are
/// link tables that let any floor call any other at run time, past the includes; the game reaches
/// upward through interfaces instead. Function bodies, parameters, aliases and instance members
/// are not counted. Comments and string literals are skipped.
std::vector<int> FunctionTables(const std::string& text);

/// Every C++ source and header under root/engine, root/game, root/service and root/app, with the
/// includes in it that break a rule, in path order. Also names each file of a layer with lines
/// that lies on no floor, and each `FunctionTables` line of a file under root/game.
std::vector<Violation> Scan(const Plan& plan, const std::filesystem::path& root);

/// "file:line: include \"x\": rule".
std::string Describe(const Violation& v);

}  // namespace floors

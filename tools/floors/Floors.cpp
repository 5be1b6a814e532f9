/*
 * Enforces which source folders may include which, and finds std::function variables that any
 * caller could reach. Parse turns the floors text into a plan; Scan walks the layer folders under
 * a root and applies that plan to every source file it finds there. For each file it checks that
 * some floor holds it, searches game files for function tables, and passes each quoted include to
 * Check, which compares layers first and floors second. The analysis works on text alone, with no
 * compiler or include path, and Describe turns a finding into one printable line.
 */
#include "tools/floors/Floors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace floors {

namespace {

// Listed bottom to top. A name missing here is rejected by Parse, ignored by SplitLayer and not
// walked by Scan. A new layer also needs its place in Forbidden, which otherwise returns an empty
// list and so forbids it nothing.
constexpr std::array<std::string_view, 4> kLayers = {"service", "engine", "game", "app"};

std::string Trim(std::string_view s) {
    const size_t begin = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks must leave here, because the length computed below needs two real
    // positions. Stripping \r as well lets files with Windows line endings parse the same.
    if (begin == std::string_view::npos) {
        return {};
    }
    const size_t end = s.find_last_not_of(" \t\r\n");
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
    // Reached by app, the top layer, which may include all the others.
    return {};
}

/// Splits "game/cooking/Pan.h" into its layer and the rest; the layer is empty for other paths.
std::pair<std::string, std::string> SplitLayer(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) {
        return {};
    }
    const std::string layer = path.substr(0, slash);
    // The whole first component must match, so "games/A.h" is outside the layers.
    // "game/cooking/Pan.h" gives "game" and "cooking/Pan.h"; a path without a slash gives two
    // empty strings.
    if (std::find(kLayers.begin(), kLayers.end(), layer) == kLayers.end()) {
        return {};
    }
    return {layer, path.substr(slash + 1)};
}

bool IsSource(const std::filesystem::path& p) {
    // The extension includes its dot and is compared case-sensitively.
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

/// The quoted path of an `#include "…"` line; empty for any other line.
std::string QuotedInclude(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') {
        return {};
    }
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) {
        return {};
    }
    // Angle-bracket includes drop out here, as the next character has to be a quote. So does
    // include_next, whose underscore follows the seven letters matched above.
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') {
        return {};
    }
    // For `#include "a.h"` the quotes are at 9 and 13, so the path starts at 10 and is 13 - 9 - 1
    // = 3 long. An unclosed quote yields an empty string.
    const size_t end = line.find('"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

/// `text` without comments, string and character literals (each replaced by a space; newlines kept).
std::string Code(const std::string& text) {
    // A small state machine over the characters. FunctionTables counts newlines in the result to
    // get line numbers, which is why newlines inside comments are copied through.
    std::string out;
    out.reserve(text.size());
    enum class In { Code, Line, Block, String, Char } in = In::Code;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (in) {
            case In::Code:
                if (c == '/' && next == '/') {
                    in = In::Line;
                    ++i;
                    out += ' ';
                } else if (c == '/' && next == '*') {
                    in = In::Block;
                    ++i;
                    out += ' ';
                } else if (c == '"') {
                    in = In::String;
                    out += ' ';
                } else if (c == '\'') {
                    in = In::Char;
                    out += ' ';
                } else {
                    out += c;
                }
                break;
            case In::Line:
                if (c == '\n') {
                    in = In::Code;
                    out += c;
                }
                break;
            case In::Block:
                if (c == '*' && next == '/') {
                    in = In::Code;
                    ++i;
                } else if (c == '\n') {
                    out += c;
                }
                break;
            case In::String:
            case In::Char:
                // Steps over the escaped character, so that `\"` does not end the string and `\\`
                // does not hide the quote after it.
                if (c == '\\') {
                    ++i;
                } else if ((in == In::String && c == '"') || (in == In::Char && c == '\'')) {
                    in = In::Code;
                } else if (c == '\n') {
                    out += c;
                }
                break;
        }
    }
    return out;
}

bool IsWordChar(char c) {
    // The cast is needed because std::isalnum has undefined behaviour for negative values, which a
    // plain char can hold for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Matches whole words: "static" is not found in "static_assert", since the underscore after it is
// a word character. The search goes on one position later after each rejected match.
bool HasWord(const std::string& s, std::string_view word) {
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at + 1)) {
        const bool before = at == 0 || !IsWordChar(s[at - 1]);
        const size_t end = at + word.size();
        const bool after = end >= s.size() || !IsWordChar(s[end]);
        if (before && after) {
            return true;
        }
    }
    return false;
}

// Block is the fallback for every brace not recognised as the other two, such as function bodies,
// lambdas and braced initialisers. Variables inside it are not reported.
enum class Scope { Namespace, Class, Block };

/// What a `{` opens, judged by the statement text before it.
Scope Opened(const std::string& head) {
    // `extern "C" {` opens no scope of its own in C++, so what it holds is judged as namespace
    // scope.
    if (HasWord(head, "namespace") || HasWord(head, "extern")) {
        return Scope::Namespace;
    }
    // The parenthesis and equals tests weed out heads that merely mention a class keyword:
    // `template <class T> void F() {` opens a function body and `struct S s = {` an initialiser.
    if ((HasWord(head, "class") || HasWord(head, "struct") || HasWord(head, "union")) &&
        head.find('(') == std::string::npos && head.find('=') == std::string::npos) {
        return Scope::Class;
    }
    return Scope::Block;
}

/// Whether the declaration `decl` (one statement at namespace or class scope) is a variable whose
/// type is `std::function<…>`, and at class scope a static one.
bool IsFunctionTable(const std::string& decl, Scope scope) {
    // Walks the declaration from left to right with `at` as the cursor: specifiers, type name,
    // template arguments, variable name, then whatever follows the name. The first part that does
    // not fit ends the walk with false.
    size_t at = decl.find_first_not_of(" \t\n");
    // Leading specifiers.
    while (at != std::string::npos) {
        size_t end = at;
        while (end < decl.size() && IsWordChar(decl[end])) {
            ++end;
        }
        const std::string word = decl.substr(at, end - at);
        if (word != "static" && word != "inline" && word != "const" && word != "constexpr" &&
            word != "thread_local") {
            break;
        }
        at = decl.find_first_not_of(" \t\n", end);
    }
    if (at == std::string::npos) {
        return false;
    }
    if (decl.compare(at, 2, "::") == 0) {
        at += 2;
    }
    constexpr std::string_view kType = "std::function";
    // This compares a prefix, so a longer name such as std::functional passes here and is turned
    // away below, where the next character must be `<`.
    if (decl.compare(at, kType.size(), kType) != 0) {
        return false;
    }
    at = decl.find_first_not_of(" \t\n", at + kType.size());
    if (at == std::string::npos || decl[at] != '<') {
        return false;
    }
    // Counts nested angle brackets to find the one closing the type: in
    // `std::function<std::vector<int>()>` the depth runs 1, 2, 1, 0. If it never returns to 0, the
    // cursor reaches the end and the declaration is rejected.
    int depth = 0;
    for (; at < decl.size(); ++at) {
        if (decl[at] == '<') {
            ++depth;
        } else if (decl[at] == '>' && --depth == 0) {
            break;
        }
    }
    if (at >= decl.size()) {
        return false;
    }
    at = decl.find_first_not_of(" \t\n&*", at + 1);
    if (at == std::string::npos || !IsWordChar(decl[at])) {
        return false;
    }
    // Colons are accepted so that a qualified name, as in the out-of-class definition
    // `std::function<void()> S::hook;`, is read whole.
    while (at < decl.size() && (IsWordChar(decl[at]) || decl[at] == ':')) {
        ++at;
    }
    at = decl.find_first_not_of(" \t\n", at);
    // A function declaration (its name followed by parameters) is not a table.
    if (at != std::string::npos && decl[at] == '(') {
        return false;
    }
    // A namespace-scope variable exists once with or without static; a class member does so only
    // when static. Searching just the text before the type keeps a static elsewhere in the
    // declaration from counting.
    return scope == Scope::Namespace || HasWord(decl.substr(0, decl.find("std::function")), "static");
}

}  // namespace

// One pass over the stripped text. `statement` collects characters since the last semicolon, brace
// or access label, and `scopes` holds one entry per open brace. For "struct L {\n static
// std::function<void()> f;\n};" the brace pushes Class, the newline makes `line` 2, the s of
// static records 2, and the semicolon reports it.
std::vector<int> FunctionTables(const std::string& text) {
    const std::string code = Code(text);
    std::vector<int> out;
    std::vector<Scope> scopes;
    std::string statement;
    int line = 1;
    int statementLine = 0;
    // True while no enclosing brace is a block, whatever lies between: a class declared inside a
    // function body is still out of reach.
    auto open = [&] {
        for (Scope s : scopes) {
            if (s == Scope::Block) {
                return false;
            }
        }
        return true;
    };
    auto judge = [&] {
        // With no open brace the text is at file scope, which is treated like a namespace.
        const Scope scope = scopes.empty() ? Scope::Namespace : scopes.back();
        if (open() && IsFunctionTable(statement, scope)) {
            out.push_back(statementLine);
        }
    };
    for (char c : code) {
        if (c == '\n') {
            ++line;
        }
        if (c == '{') {
            // A table with a braced initialiser ends its declaration here.
            judge();
            // Pushed after the judgement, which needs the enclosing scope. For `g{};` the variable
            // has been reported by now; its brace becomes a Block, and the semicolon after it
            // finds an empty statement, so it is not reported twice. Inside a block every further
            // brace is a Block too.
            scopes.push_back(open() ? Opened(statement) : Scope::Block);
            statement.clear();
            continue;
        }
        if (c == '}') {
            // An unmatched closing brace must not pop an empty vector, which would be undefined
            // behaviour.
            if (!scopes.empty()) {
                scopes.pop_back();
            }
            statement.clear();
            continue;
        }
        if (c == ';') {
            judge();
            statement.clear();
            continue;
        }
        if (c == '#' && statement.find_first_not_of(" \t\n") == std::string::npos) {
            // A preprocessor line: skip it (it ends at the newline).
            statement = "#";
        }
        // The exact text "#" doubles as the marker for skipping: nothing is appended while it
        // stands, so the comparison keeps holding until the newline clears it.
        if (statement == "#") {
            if (c == '\n') {
                statement.clear();
            }
            continue;
        }
        // Taken at the first character that is not blank, so a declaration spread over several
        // lines is reported where it starts.
        if (statement.find_first_not_of(" \t\n") == std::string::npos && c != ' ' && c != '\t' && c != '\n') {
            statementLine = line;
        }
        // Access labels ("public:") end a statement of their own.
        statement += c;
        // Without this, "public:" would stay in front of the next member, and IsFunctionTable
        // would stop at that word and miss the table. Other colons, like those in std::, leave the
        // statement as it is.
        if (c == ':' && open() && !scopes.empty() && scopes.back() == Scope::Class) {
            const std::string word = Trim(statement.substr(0, statement.size() - 1));
            if (word == "public" || word == "protected" || word == "private") {
                statement.clear();
            }
        }
    }
    return out;
}

// Reads one floor per line, the lowest first for each layer. The first bad line ends parsing with
// nullopt; `error` may be null when the caller does not need the reason.
std::optional<Plan> Parse(const std::string& text, ParseError* error) {
    Plan plan;
    // Kept per layer, so two layers may each have a folder of the same name.
    std::map<std::string, std::set<std::string>> seen;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    auto fail = [&](std::string message) -> std::optional<Plan> {
        if (error) {
            *error = {number, std::move(message)};
        }
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so errors give the line as an editor
        // shows it.
        ++number;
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
            // "views/" and "views" become the same entry. Locate also relies on this, as it
            // expects the slash right after the folder name.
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
        // The index in `floors` is the floor number, so line order is the ranking. The layer's
        // entry is created by its first valid line, and Check applies no floor rules to a layer
        // without one.
        plan.layers[layer].floors.push_back(std::move(folders));
    }
    return plan;
}

// Finds the longest listed folder that contains `path`, which is relative to the layer.
// "views/hud/Roof.h" matches both "views" and "views/hud" and gets the floor of the second.
// Requiring a slash after the match keeps "viewsets/A.h" out of "views", and the size test keeps
// that index in range.
std::optional<Place> Locate(const Layer& layer, const std::string& path) {
    std::optional<Place> best;
    for (size_t f = 0; f < layer.floors.size(); ++f) {
        for (const std::string& folder : layer.floors[f]) {
            const bool holds = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                               path[folder.size()] == '/';
            if (holds && (!best || folder.size() > best->folder.size())) {
                best = Place{f, folder};
            }
        }
    }
    return best;
}

// Returns the broken rule as text, or an empty string when the include is allowed or outside the
// layers.
std::string Check(const Plan& plan, const std::string& file, const std::string& include) {
    const auto [fromLayer, fromPath] = SplitLayer(file);
    const auto [toLayer, toPath] = SplitLayer(include);
    if (fromLayer.empty() || toLayer.empty()) {
        return {};
    }
    if (fromLayer != toLayer) {
        // The order between layers is fixed in code and holds even if the plan has no lines for
        // either layer.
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
    // The same-folder test has to come before the sibling test below, because a folder always
    // shares a floor with itself.
    if (from->folder == to->folder || to->floor < from->floor) {
        return {};
    }
    if (to->floor == from->floor) {
        return fromLayer + "/" + from->folder + " and " + fromLayer + "/" + to->folder +
               " are siblings on one floor";
    }
    // What is left is a target on a higher floor, for example game/state on 1 including
    // game/cooking on 2.
    return fromLayer + "/" + from->folder + " reaches up to " + fromLayer + "/" + to->folder +
           ", a higher floor";
}

std::vector<Violation> Scan(const Plan& plan, const std::filesystem::path& root) {
    std::vector<Violation> out;
    std::vector<std::filesystem::path> files;
    for (std::string_view layer : kLayers) {
        const std::filesystem::path dir = root / layer;
        // The iterator would throw on a folder that does not exist, so a root may lack some
        // layers.
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && IsSource(entry.path())) {
                files.push_back(entry.path());
            }
        }
    }
    // Directory iteration has no specified order; sorting makes the report the same on every run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& path : files) {
        // The generic form uses forward slashes on every platform, which SplitLayer and Locate
        // depend on.
        const std::string file = path.lexically_relative(root).generic_string();
        const auto [layer, inLayer] = SplitLayer(file);
        const auto lines = plan.layers.find(layer);
        if (lines != plan.layers.end() && !Locate(lines->second, inLayer)) {
            out.push_back({file, 1, {}, "the file lies on no floor of " + layer});
        }
        std::ifstream in(path);
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string text = whole.str();
        if (layer == "game") {
            for (int number : FunctionTables(text)) {
                out.push_back({file,
                               number,
                               {},
                               "a std::function link table at namespace or class scope; call upward "
                               "through an interface the root binds"});
            }
        }
        // Includes are read from the raw text, because Code blanks string literals and would take
        // the quoted path with them.
        std::istringstream source(text);
        std::string line;
        for (int number = 1; std::getline(source, line); ++number) {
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

// Gives the file:line: form common to compilers. Findings about a whole file or a function table
// have no include, and that part is then left out.
std::string Describe(const Violation& v) {
    std::string text = v.file + ":" + std::to_string(v.line) + ": ";
    if (!v.include.empty()) {
        text += "include \"" + v.include + "\": ";
    }
    return text + v.rule;
}

}  // namespace floors

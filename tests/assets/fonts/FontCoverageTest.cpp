// Every character the game can show must be in the bundled fonts: the texts of the templates and
// scenes, the string literals of the game's code and the title data. A missing one would draw as a
// box, so the failure names the character, the face and where the text came from.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/FontLibrary.h"
#include "engine/ui/Utf8.h"

namespace fs = std::filesystem;

namespace {

// A piece of text and the file it came from, kept together so that a missing glyph can be traced
// to its source.
struct Found {
    std::string text;
    std::string where;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Walks arrays and objects to any depth. Iterating an object yields its values, so key names are
// not collected.
void CollectJsonStrings(const nlohmann::json& j, const std::string& where, std::vector<Found>& out) {
    if (j.is_string()) {
        out.push_back({j.get<std::string>(), where});
    } else if (j.is_array() || j.is_object()) {
        for (const auto& v : j) {
            CollectJsonStrings(v, where, out);
        }
    }
}

void CollectJsonFiles(const fs::path& dir, std::vector<Found>& out) {
    std::error_code ec;
    // A missing directory adds nothing here; the minimum number of texts checked in the test
    // guards against an empty collection.
    if (!fs::is_directory(dir, ec)) {
        return;
    }
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().extension() == ".json") {
            // With exceptions turned off, bad JSON comes back as a discarded value, which lets the
            // failure name the file.
            auto doc = nlohmann::json::parse(ReadAll(e.path()), nullptr, false);
            // ASSERT leaves only this function, so the calling test records the failure and goes
            // on with the texts gathered so far.
            ASSERT_FALSE(doc.is_discarded()) << e.path() << " is not valid JSON";
            CollectJsonStrings(doc, e.path().string(), out);
        }
    }
}

void AppendCodePoint(std::string& out, unsigned cp) {
    engine::utf8::Append(out, static_cast<char32_t>(cp));
}

/// The string literals of C++ source, comments skipped, escapes decoded (\uXXXX included).
std::vector<std::string> StringLiterals(const std::string& src) {
    // A single pass where each branch consumes one whole construct. Comments and character
    // literals are recognised before quotes, so a quote inside them cannot open a string and shift
    // everything after it.
    std::vector<std::string> out;
    size_t i = 0, n = src.size();
    while (i < n) {
        char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            // Stops on the newline itself, which the next round skips; a comment on the last line
            // ends the scan.
            i = src.find('\n', i);
            i = i == std::string::npos ? n : i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            i = i == std::string::npos ? n : i + 2;
        } else if (c == '\'') {
            // A character literal; skip it whole so '"' does not open a string.
            ++i;
            while (i < n && src[i] != '\'') {
                // A backslash takes the following character with it, so an escaped quote does not
                // end the literal.
                i += src[i] == '\\' ? 2 : 1;
            }
            ++i;
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
                   (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
            // The R counts as a raw string prefix only when no letter or digit stands before it;
            // otherwise it is the end of a longer name.
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos) {
                break;
            }
            // The closing mark repeats the text between the opening quote and the parenthesis:
            // with delimiter x it is a parenthesis, x and a quote. Everything before it is taken
            // as it stands, without decoding escapes.
            std::string delim = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t close = src.find(delim, open + 1);
            if (close == std::string::npos) {
                break;
            }
            out.push_back(src.substr(open + 1, close - open - 1));
            i = close + delim.size();
        } else if (c == '"') {
            std::string lit;
            ++i;
            while (i < n && src[i] != '"') {
                if (src[i] == '\\' && i + 1 < n) {
                    char e = src[i + 1];
                    if ((e == 'u' || e == 'U') && i + 2 < n) {
                        size_t len = e == 'u' ? 4 : 8;
                        AppendCodePoint(
                            lit, static_cast<unsigned>(std::stoul(src.substr(i + 2, len), nullptr, 16)));
                        i += 2 + len;
                        continue;
                    }
                    // Newline and tab are decoded; an escaped quote or backslash yields the
                    // character after the backslash.
                    lit += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    i += 2;
                } else {
                    lit += src[i++];
                }
            }
            ++i;
            out.push_back(std::move(lit));
        } else {
            ++i;
        }
    }
    return out;
}

void CollectCode(const fs::path& dir, std::vector<Found>& out) {
    // Unlike CollectJsonFiles, this throws when the directory does not exist.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
            for (std::string& s : StringLiterals(ReadAll(e.path()))) {
                out.push_back({std::move(s), e.path().string()});
            }
        }
    }
}

/// Characters that never reach a font: line breaks and tabs are layout, the no-break space is drawn
/// as a plain one.
bool NeverDrawn(char32_t cp) {
    return cp < 0x20 || cp == 0xA0 || cp == 0x7F;
}

TEST(FontCoverage, StringLiteralsAreReadWithEscapesAndWithoutComments) {
    // The sample sits in a raw string with its own delimiter, src, so the raw string inside it
    // does not end it early.
    auto lits = StringLiterals(R"src(
        // "in a comment"
        /* "in a block" */
        const char* a = "붕어빵\n";
        char q = '"';
        auto b = R"x(raw "quoted")x";
        const char* c = "\uAC00\"";
    )src");
    // The two comments and the quoted quote character must add nothing, which leaves the three
    // real strings.
    ASSERT_EQ(lits.size(), 3u);
    EXPECT_EQ(lits[0], "붕어빵\n");
    EXPECT_EQ(lits[1], "raw \"quoted\"");
    EXPECT_EQ(lits[2], "가\"");
}

TEST(FontCoverage, EveryTextTheGameCanShowIsInEveryFace) {
    const fs::path source = BUNGEO_SOURCE_DIR;
    std::vector<Found> texts;
    CollectJsonFiles(source / "assets" / "Prefabs", texts);
    CollectJsonFiles(source / "assets" / "Scenes", texts);
    CollectCode(source / "game", texts);
    fs::path titleData = source / "assets" / "TitleData" / "TitleData.json";
    ASSERT_TRUE(fs::exists(titleData)) << titleData;
    auto doc = nlohmann::json::parse(ReadAll(titleData), nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << titleData;
    // The table inside this file is a string holding JSON, so it is collected as one long text,
    // with its keys and punctuation checked too.
    CollectJsonStrings(doc, titleData.string(), texts);
    // Without a minimum, a wrong path or a broken scanner could leave almost nothing to check and
    // the test would still pass.
    ASSERT_GT(texts.size(), 100u);

    engine::FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Open(error)) << error;
    // Each character once, with the first text it was seen in.
    std::map<char32_t, const Found*> chars;
    for (const Found& f : texts) {
        for (size_t i = 0; i < f.text.size();) {
            // Next moves `i` past the character it decodes, which is why the loop has no step of
            // its own.
            char32_t cp = engine::utf8::Next(f.text, i);
            if (!NeverDrawn(cp)) {
                // emplace leaves an existing entry alone, so the first text is the one reported.
                chars.emplace(cp, &f);
            }
        }
    }
    // A character known to be in the game shows that the UTF-8 was decoded properly.
    EXPECT_TRUE(chars.count(U'붕'));
    int missing = 0;
    for (const char* role : {"Title", "TitleBold", "Body", "BodyBold"}) {
        for (const auto& [cp, found] : chars) {
            if (!fonts.HasGlyph(role, cp)) {
                std::string ch;
                engine::utf8::Append(ch, cp);
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
                // The failure is not fatal, so one run lists every missing character in all four
                // faces.
                ADD_FAILURE() << "'" << ch << "' (" << hex << ") is missing from " << fonts.FileOf(role)
                              << " (" << role << "); it is in \"" << found->text << "\" of " << found->where;
                ++missing;
            }
        }
    }
    EXPECT_EQ(missing, 0) << "of " << chars.size() << " distinct characters";
}

}  // namespace

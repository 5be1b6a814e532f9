#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// The game's fonts by role: "Title" and "TitleBold" (rounded, for titles and buttons), "Body" and
/// "BodyBold". Files are the cooked Fonts/<Role>.ttf under the asset root, else the system's Nanum
/// fonts. Each (role, size, outline) is opened once and kept.
class FontLibrary {
public:
    /// `systemFontDir` is where Nanum fonts are looked for when the cooked ones are missing.
    explicit FontLibrary(std::string systemFontDir = kSystemFontDir)
        : systemFontDir_(std::move(systemFontDir)) {}
    static constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/nanum";
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Finds the font files and checks they cover Korean. False with `error` saying what is missing
    /// and which Debian package provides it. Initialises SDL_ttf when needed.
    bool Open(std::string& error);
    void Close();
    bool isOpen() const { return open_; }

    /// The role a Text's font key and bold flag stand for ("Title" + bold = "TitleBold"); unknown
    /// keys read as "Body".
    static std::string_view Role(std::string_view fontKey, bool bold);
    /// The font for a role at a pixel size, drawn with an outline of `outline` pixels (0: none).
    /// Null only when the library is closed.
    TTF_Font* Get(std::string_view role, int size, int outline = 0);
    /// Whether the role's face has a glyph for `codepoint`.
    bool HasGlyph(std::string_view role, char32_t codepoint);
    /// `text` as the fonts should see it, NUL-terminated in `buffer`: a no-break space becomes a
    /// plain one (it only matters to line breaking, which happened before) and control characters
    /// become spaces, so no face shows a missing-glyph box for them.
    static const char* Printable(std::string_view text, std::string& buffer);
    /// The file a role reads from.
    std::string FileOf(std::string_view role) const;

private:
    struct Face {
        std::string file;
        /// The file mapped read-only: FreeType reads the tables and glyphs it needs from the page
        /// cache, and the untouched rest of a 4 MB face costs no memory.
        std::shared_ptr<const uint8_t> bytes;
        size_t size = 0;
    };
    const Face* FaceOf(std::string_view role) const;

    std::string systemFontDir_;
    bool open_ = false;
    bool initedTtf_ = false;
    std::map<std::string, Face, std::less<>> faces_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*, std::less<>> fonts_;
};

}  // namespace engine

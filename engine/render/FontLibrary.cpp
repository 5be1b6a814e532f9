/*
 * Finds a font file for each role, maps it into memory and hands out SDL_ttf fonts that read from
 * that mapping. Open fills faces_ with the roles whose file passes a Hangul check, and has to
 * succeed before Get returns a font. Get opens a font per role, size and outline and keeps it in
 * fonts_, so callers borrow the pointer until Close. Close ends the fonts before their mappings,
 * because an open font still reads the mapped bytes.
 */
#include "engine/render/FontLibrary.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "engine/files/Paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct RoleFiles {
    const char* role;
    std::array<const char*, 4> systemCandidates;
};

// Same preferences as the asset cook, for running without cooked assets.
constexpr RoleFiles kRoles[] = {
    {"Title", {"NanumSquareRoundR.ttf", "NanumSquareR.ttf", "NanumBarunGothic.ttf", "NanumGothic.ttf"}},
    {"TitleBold",
     {"NanumSquareRoundB.ttf", "NanumSquareB.ttf", "NanumBarunGothicBold.ttf", "NanumGothicBold.ttf"}},
    {"Body", {"NanumGothic.ttf", "NanumBarunGothic.ttf", "NanumSquareR.ttf", nullptr}},
    {"BodyBold", {"NanumGothicBold.ttf", "NanumBarunGothicBold.ttf", "NanumSquareB.ttf", nullptr}},
};

/// Maps `path` read-only; false when it cannot be opened or is empty.
bool MapFile(const fs::path& path, std::shared_ptr<const uint8_t>& bytes, size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    void* at = MAP_FAILED;
    // mmap rejects a zero length, so an empty file keeps MAP_FAILED and takes the same exit as an
    // unreadable one.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        size = static_cast<size_t>(info.st_size);
        at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (at == MAP_FAILED) {
        return false;
    }
    // The mapping outlives the closed descriptor. The deleter keeps its own copy of size because
    // munmap needs the length, and it runs when the last shared_ptr goes.
    bytes = std::shared_ptr<const uint8_t>(static_cast<const uint8_t*>(at), [size](const uint8_t* p) {
        ::munmap(const_cast<uint8_t*>(p), size);
    });
    return true;
}

fs::path FindRoleFile(const RoleFiles& r, const fs::path& systemDir) {
    // The error_code overloads do not throw, so a folder that cannot be read counts as not found.
    std::error_code ec;
    fs::path cooked = Paths::AssetRoot() / "Fonts" / (std::string(r.role) + ".ttf");
    if (fs::is_regular_file(cooked, ec)) {
        return cooked;
    }
    for (const char* name : r.systemCandidates) {
        if (name && fs::is_regular_file(systemDir / name, ec)) {
            return systemDir / name;
        }
    }
    return {};
}

}  // namespace

FontLibrary::~FontLibrary() {
    Close();
}

bool FontLibrary::Open(std::string& error) {
    if (open_) {
        return true;
    }
    // Only a start made here is recorded in initedTtf_, so Close leaves SDL_ttf running when
    // something else started it.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            error = std::string("Cannot start the font library: ") + TTF_GetError();
            return false;
        }
        initedTtf_ = true;
    }
    bool foundWithoutHangul = false;
    for (const RoleFiles& r : kRoles) {
        fs::path file = FindRoleFile(r, systemFontDir_);
        Face face;
        if (file.empty() || !MapFile(file, face.bytes, face.size)) {
            continue;
        }
        // A face that opens but has no Hangul would draw every label as boxes: refuse it up front.
        SDL_RWops* rw = SDL_RWFromConstMem(face.bytes.get(), static_cast<int>(face.size));
        // The 1 hands rw over to SDL_ttf, which frees it even when opening fails.
        TTF_Font* probe = rw ? TTF_OpenFontRW(rw, 1, 16) : nullptr;
        bool opened = probe != nullptr;
        // U+AC00, the first Hangul syllable, is the sample for the whole script.
        bool hangul = opened && TTF_GlyphIsProvided32(probe, U'\uAC00');
        if (opened) {
            TTF_CloseFont(probe);
        }
        // A refused face goes out of scope here and unmaps its file, which is why the probe is
        // closed first.
        if (!hangul) {
            foundWithoutHangul = foundWithoutHangul || opened;
            continue;
        }
        face.file = file.string();
        faces_.emplace(r.role, std::move(face));
    }
    // One usable role is enough, since FaceOf lends it to the others.
    if (faces_.empty()) {
        error = foundWithoutHangul ? "The fonts found have no Korean glyphs. "
                                   : "No Korean font found (looked for Fonts/*.ttf under " +
                                         Paths::AssetRoot().string() + " and in " + systemFontDir_ + "). ";
        error += "Install the Debian package fonts-nanum (scripts/install-deps does).";
        Close();
        return false;
    }
    open_ = true;
    return true;
}

void FontLibrary::Close() {
    for (auto& [key, font] : fonts_) {
        TTF_CloseFont(font);
    }
    fonts_.clear();
    faces_.clear();
    open_ = false;
    if (initedTtf_) {
        TTF_Quit();
        initedTtf_ = false;
    }
}

// A "Bold" suffix and the bold flag count the same: "BodyBold" with false gives "BodyBold", and so
// does an unknown key with true.
std::string_view FontLibrary::Role(std::string_view key, bool bold) {
    bool title = key.starts_with("Title");
    bool boldKey = key.ends_with("Bold");
    if (title) {
        return bold || boldKey ? "TitleBold" : "Title";
    }
    return bold || boldKey ? "BodyBold" : "Body";
}

const FontLibrary::Face* FontLibrary::FaceOf(std::string_view role) const {
    if (auto it = faces_.find(role); it != faces_.end()) {
        return &it->second;
    }
    // A missing role borrows the nearest one: same weight first, then anything.
    bool bold = role.ends_with("Bold");
    // The list names all four roles, so something is found once a face is loaded. A missing
    // "BodyBold" tries "TitleBold", then itself again, then "Body".
    for (std::string_view alt : {bold ? "TitleBold" : "Title", bold ? "BodyBold" : "Body", "Body", "Title",
                                 "BodyBold", "TitleBold"}) {
        if (auto it = faces_.find(alt); it != faces_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

std::string FontLibrary::FileOf(std::string_view role) const {
    const Face* face = FaceOf(role);
    return face ? face->file : std::string();
}

TTF_Font* FontLibrary::Get(std::string_view role, int size, int outline) {
    if (!open_) {
        return nullptr;
    }
    // Clamping comes before the key is built, so sizes 0 and -5 share the entry of size 1.
    size = std::clamp(size, 1, 1000);
    outline = std::clamp(outline, 0, 64);
    auto key = std::make_tuple(std::string(role), size, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    const Face* face = FaceOf(role);
    if (!face) {
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(face->bytes.get(), static_cast<int>(face->size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    // A failed open is not kept in fonts_, so the next call tries again.
    if (!font) {
        return nullptr;
    }
    TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) {
        TTF_SetFontOutline(font, outline);
    }
    fonts_.emplace(std::move(key), font);
    return font;
}

const char* FontLibrary::Printable(std::string_view text, std::string& buffer) {
    buffer.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // U+00A0 is the two bytes C2 A0 in UTF-8, so two bytes become one space. Other multi-byte
        // characters consist of bytes from 0x80 up and pass through unchanged.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            buffer += ' ';
            ++i;
        } else if (c < 0x20) {
            buffer += ' ';
        } else {
            buffer += static_cast<char>(c);
        }
    }
    return buffer.c_str();
}

bool FontLibrary::HasGlyph(std::string_view role, char32_t codepoint) {
    TTF_Font* font = Get(role, 16);
    return font && TTF_GlyphIsProvided32(font, codepoint);
}

}  // namespace engine

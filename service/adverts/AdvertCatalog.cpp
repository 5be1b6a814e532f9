/*
 * Reads a directory of house cards into memory, one JSON description and one PNG per card. Load
 * collects and sorts the description names, then passes each through the name check, ReadPlainFile
 * and ReadCard, which fetches the image through ReadPlainFile again. ReadPlainFile reports failure
 * by its return value and an error text, while ReadCard throws; Load turns both into a line in
 * problems and goes on with the next card. Nothing is kept between calls.
 */
#include "service/adverts/AdvertCatalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace service {

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

constexpr size_t kMaxDescriptionBytes = 16 * 1024;
// Unsigned because 0x89 does not fit a signed char; the image bytes are cast to match when
// compared.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

/// The bytes of a plain file directly inside `dir`, at most `limit` of them; the error otherwise.
bool ReadPlainFile(const fs::path& dir, const std::string& name, size_t limit, std::string& bytes,
                   std::string& error) {
    // An absolute name would replace dir here, so the name must be a bare one: Load takes it from
    // the directory listing and ReadCard checks it with IsPlainName first.
    const fs::path path = dir / name;
    std::error_code ec;
    // Looks at the entry itself rather than at what a link points to, so a symbolic link fails the
    // regular-file test below.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) {
        error = fmt::format("{} does not exist", name);
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = fmt::format("{} is not a plain file (links and folders are not read)", name);
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = fmt::format("{} cannot be read: {}", name, ec.message());
        return false;
    }
    if (size > limit) {
        error = fmt::format("{} has {} bytes; at most {} are allowed", name, size, limit);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Catches a file that could not be opened. An empty file is no error here; it fails later, as
    // invalid JSON or as too short an image.
    if (!in && !in.eof()) {
        error = fmt::format("{} cannot be read", name);
        return false;
    }
    bytes = content.str();
    return true;
}

// A member that is present must be text even when it is optional, so a JSON null is refused, while
// a missing optional one gives an empty string.
std::string Text(const json& card, const char* member, bool required) {
    auto found = card.find(member);
    if (found == card.end()) {
        if (required) {
            throw std::runtime_error(fmt::format("\"{}\" is missing", member));
        }
        return {};
    }
    if (!found->is_string()) {
        throw std::runtime_error(fmt::format("\"{}\" must be text", member));
    }
    return found->get<std::string>();
}

// Throws at the first broken rule, parse errors included, so a half-filled card never reaches the
// catalog.
AdvertCardFile ReadCard(const fs::path& dir, const std::string& id, const std::string& description,
                        size_t maxImageBytes) {
    json card = json::parse(description);
    if (!card.is_object()) {
        throw std::runtime_error("the description must be a JSON object");
    }
    AdvertCardFile out;
    out.id = id;
    out.title = Text(card, "title", true);
    out.text = Text(card, "text", false);
    // The limits count bytes, not letters: at three bytes per character in UTF-8, a title holds at
    // most 66.
    if (out.title.empty() || out.title.size() > 200 || out.text.size() > 1000) {
        throw std::runtime_error("\"title\" must have 1 to 200 bytes and \"text\" at most 1000");
    }
    if (auto formats = card.find("formats"); formats != card.end()) {
        if (!formats->is_array() || formats->empty()) {
            throw std::runtime_error("\"formats\" must list \"rewarded\" and/or \"interstitial\"");
        }
        // A given list replaces the default of both formats: ["rewarded"] leaves interstitial off.
        out.rewarded = out.interstitial = false;
        for (const auto& format : *formats) {
            // An entry that is not text becomes an empty name and ends in the same error as an
            // unknown format.
            const std::string name = format.is_string() ? format.get<std::string>() : std::string();
            if (name == "rewarded") {
                out.rewarded = true;
            } else if (name == "interstitial") {
                out.interstitial = true;
            } else {
                throw std::runtime_error("\"formats\" must list \"rewarded\" and/or \"interstitial\"");
            }
        }
    }
    if (auto weight = card.find("weight"); weight != card.end()) {
        // The range is tested on 64 bits before the value is narrowed to int, so a huge number is
        // refused instead of wrapping into range. 1.0 is refused too, as it is not stored as an
        // integer.
        if (!weight->is_number_integer() || weight->get<int64_t>() < 1 || weight->get<int64_t>() > 1000) {
            throw std::runtime_error("\"weight\" must be a whole number from 1 to 1000");
        }
        out.weight = weight->get<int>();
    }
    if (auto months = card.find("months"); months != card.end()) {
        if (!months->is_array()) {
            throw std::runtime_error("\"months\" must be a list of month numbers 1 to 12");
        }
        // An empty list passes and means the same as no list: the card is shown in every month.
        for (const auto& month : *months) {
            if (!month.is_number_integer() || month.get<int64_t>() < 1 || month.get<int64_t>() > 12) {
                throw std::runtime_error("\"months\" must be a list of month numbers 1 to 12");
            }
            out.months.push_back(month.get<int>());
        }
    }
    const std::string image = Text(card, "image", true);
    // The name is checked before the disk is touched. The ending is case-sensitive, so "card.PNG"
    // is refused.
    if (!AdvertCatalog::IsPlainName(image) || !image.ends_with(".png")) {
        throw std::runtime_error(fmt::format(
            "\"image\" must be the bare name of a .png file beside the description, not \"{}\"", image));
    }
    std::string error;
    if (!ReadPlainFile(dir, image, maxImageBytes, out.image, error)) {
        throw std::runtime_error(error);
    }
    // The length test must come first, because std::equal reads eight bytes without looking for
    // the image's end.
    if (out.image.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature),
                                             reinterpret_cast<const unsigned char*>(out.image.data()))) {
        throw std::runtime_error(fmt::format("{} is not a PNG image", image));
    }
    return out;
}

}  // namespace

bool AdvertCardFile::ShownIn(int month) const {
    return months.empty() || std::find(months.begin(), months.end(), month) != months.end();
}

bool AdvertCatalog::IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') {
        return false;
    }
    // No slash or backslash is allowed, so a name cannot lead into another folder, and the
    // leading-dot test above rules out "..". The ranges are spelled out because isalnum depends on
    // the locale.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

AdvertCatalog::Loaded AdvertCatalog::Load(const fs::path& dir, size_t maxImageBytes) {
    Loaded loaded;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        loaded.problems.push_back(fmt::format("the advert directory {} does not exist", dir.string()));
        return loaded;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".json")) {
            names.push_back(name);
        }
    }
    // If the directory cannot be opened the loop runs zero times, so this test separates that case
    // from a directory without cards.
    if (ec) {
        loaded.problems.push_back(
            fmt::format("the advert directory {} cannot be read: {}", dir.string(), ec.message()));
        return loaded;
    }
    // Directory order is unspecified; sorting gives the same files the same card order on each
    // load.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string id = name.substr(0, name.size() - 5);
        // Drops the five characters of ".json", so "spring_1.json" has the id "spring_1".
        // IsPlainName allows dots for the sake of image names, so ids need the extra test:
        // "a.b.json" is refused, and ".json" fails as an empty id.
        if (!IsPlainName(id) || id.find('.') != std::string::npos) {
            loaded.problems.push_back(
                fmt::format("{}: a card's name may hold only letters, digits, '_' and '-'", name));
            continue;
        }
        std::string description;
        std::string error;
        if (!ReadPlainFile(dir, name, kMaxDescriptionBytes, description, error)) {
            loaded.problems.push_back(fmt::format("{}: {}", name, error));
            continue;
        }
        // Catching per card keeps one bad description from costing the others; the JSON library's
        // errors derive from std::exception as well.
        try {
            loaded.cards.push_back(ReadCard(dir, id, description, maxImageBytes));
        } catch (const std::exception& e) {
            loaded.problems.push_back(fmt::format("{}: {}", name, e.what()));
        }
    }
    return loaded;
}

}  // namespace service

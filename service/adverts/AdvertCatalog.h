#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace service {

/// One house card: an image and the words shown beside it.
struct AdvertCardFile {
    /// The description's file name without ".json" (letters, digits, '_' and '-').
    std::string id;
    std::string title;
    std::string text;
    /// The PNG image's bytes.
    std::string image;
    bool rewarded = true;
    bool interstitial = true;
    /// Relative chance among the cards that may be shown (1 to 1000).
    int weight = 1;
    /// Months (1 to 12) in which the card is shown; every month when empty.
    std::vector<int> months;

    bool ShownIn(int month) const;
};

/// The cards of one directory: for each card a JSON description `<id>.json` and the PNG it names.
/// Only plain files directly inside the directory are read: an image name is a bare file name
/// (no folder part, no leading dot), symbolic links are refused, and an image must really be a PNG
/// of at most `maxImageBytes`. A card that breaks a rule is left out and named in `problems`.
class AdvertCatalog {
public:
    struct Loaded {
        std::vector<AdvertCardFile> cards;
        /// One line per card left out (or the directory's own problem).
        std::vector<std::string> problems;
    };

    static Loaded Load(const std::filesystem::path& dir, size_t maxImageBytes);

    /// Whether `name` may be a card id or an image name: 1 to 64 of [A-Za-z0-9_.-], not starting
    /// with '.'.
    static bool IsPlainName(std::string_view name);
};

}  // namespace service

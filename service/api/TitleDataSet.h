#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/api/Answers.h"
#include "service/store/StoreRecords.h"

namespace service {

/// Checks title data for the game that reads them; returns one line per problem (empty when sound).
/// The service takes it from its caller and knows nothing of the rules inside.
using TitleDataValidator = std::function<std::vector<std::string>(const TitleDataMap&)>;

/// What a title-data directory holds: "TitleData.json" (a JSON object of key to value; a number or a
/// JSON list as value is stored as its JSON text) and "Currencies.json" (code to start balance and
/// recharge settings). Other files in the directory are ignored.
struct TitleDataSet {
    TitleDataMap values;
    std::vector<CurrencyRule> currencies;

    /// Reads `dir`; every problem found is listed (the set is usable only when none are).
    static std::vector<std::string> Load(const std::filesystem::path& dir, int64_t maxBalance,
                                         TitleDataSet& out);
    /// The same from the two files' texts (nothing when a file could not be read); problems name
    /// the files as if they were in `dir`.
    static std::vector<std::string> Parse(const std::optional<std::string>& titleData,
                                          const std::optional<std::string>& currencies,
                                          const std::filesystem::path& dir, int64_t maxBalance,
                                          TitleDataSet& out);
    /// Problems of currency rules, whether read from a file or from the store.
    static std::vector<std::string> CheckCurrencies(const std::vector<CurrencyRule>& rules,
                                                    int64_t maxBalance);
};

}  // namespace service

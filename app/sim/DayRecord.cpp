/*
 * Turns a day's record into one line of JSON and back, and works out figures from its fields.
 * Writing and reading share the key names, so a key changed in one must change in the other.
 * Values computed from other fields are not read back, and the expected payout is recalculated
 * from the settlement inputs.
 */
#include "app/sim/DayRecord.h"

#include <cmath>
#include <nlohmann/json.hpp>

// Position is the link to `baked`: index 2 is GOOD in both, so reordering one alone would mislabel
// counts.
const std::array<const char*, 6> kBakeStateNames = {"VLOW", "LOW", "GOOD", "BURNT", "VBURNT", "EXCELLENT"};

std::string DayRecord::ToJsonLine() const {
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["day"] = day;
    j["policy"] = policy;
    j["level"] = level;
    j["guests"] = {{"visited", guestsVisited}, {"served", guestsServed}, {"failed", guestsFailed}};
    nlohmann::ordered_json pastries;
    for (size_t i = 0; i < baked.size(); ++i) {
        pastries[kBakeStateNames[i]] = baked[i];
    }
    j["pastries"] = pastries;
    j["sold"] = pastriesSold;
    j["shelf"] = {{"left", shelfLeft}, {"good", shelfGood}};
    j["openTime"] = std::round(openTime * 10) / 10;
    j["settlement"] = {{"takings", takings},
                       {"boost", boost},
                       {"finalBonusPercent", finalBonusPercent},
                       {"cleanerPrice", cleanerPrice}};
    j["gold"] = {
        {"sales", goldSales}, {"boost", goldBoost}, {"bonus", goldBonus}, {"clearance", goldClearance}};
    j["payout"] = payout;
    j["goldAfter"] = goldAfter;
    j["skills"] = skillsPicked;
    // Starts as an explicit object because a default JSON value is null, which is what a day
    // without repairs would then write.
    nlohmann::ordered_json repair = nlohmann::ordered_json::object();
    for (const auto& [label, level] : repairLevels) {
        repair[std::to_string(label)] = level;
    }
    j["repair"] = repair;
    j["repairBought"] = repairBought;
    j["taps"] = taps;
    j["slips"] = slips;
    j["fire"] = {{"presses", firePresses}, {"perMinute", std::round(FirePressesPerMinute() * 100) / 100}};
    return j.dump();
}

double DayRecord::FirePressesPerMinute() const {
    // For example, 45 presses in 90 seconds give 45 * 60 / 90 = 30. The check also avoids dividing
    // by zero.
    return openTime > 0 ? firePresses * 60.0 / static_cast<double>(openTime) : 0.0;
}

std::optional<DayRecord> DayRecord::FromJsonLine(const std::string& line) {
    // With exceptions off, malformed text comes back as a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::nullopt;
    }
    // Keys read with `at` are required and throw when missing, while `value` falls back to its
    // default for an absent key. A wrong type throws either way, and the catch drops the
    // half-filled record.
    try {
        DayRecord r;
        r.seed = j.at("seed").get<uint32_t>();
        r.day = j.at("day").get<int>();
        r.policy = j.value("policy", "");
        r.level = j.at("level").get<int>();
        r.guestsVisited = j.at("guests").at("visited").get<int>();
        r.guestsServed = j.at("guests").at("served").get<int>();
        r.guestsFailed = j.at("guests").at("failed").get<int>();
        for (size_t i = 0; i < r.baked.size(); ++i) {
            r.baked[i] = j.at("pastries").value(kBakeStateNames[i], 0);
        }
        r.pastriesSold = j.value("sold", 0);
        r.shelfLeft = j.at("shelf").at("left").get<int>();
        r.shelfGood = j.at("shelf").at("good").get<int>();
        r.openTime = j.at("openTime").get<float>();
        const auto& s = j.at("settlement");
        r.takings = s.at("takings").get<int>();
        r.boost = s.at("boost").get<bool>();
        r.finalBonusPercent = s.at("finalBonusPercent").get<float>();
        r.cleanerPrice = s.at("cleanerPrice").get<int>();
        const auto& g = j.at("gold");
        r.goldSales = g.at("sales").get<int64_t>();
        r.goldBoost = g.at("boost").get<int64_t>();
        r.goldBonus = g.at("bonus").get<int64_t>();
        r.goldClearance = g.at("clearance").get<int64_t>();
        r.payout = j.at("payout").get<int64_t>();
        r.goldAfter = j.value("goldAfter", int64_t{0});
        r.skillsPicked = j.value("skills", 0);
        for (const auto& [label, level] : j.at("repair").items()) {
            // Undoes the `std::to_string` of the writer; a key that doesn't start with a number
            // throws and rejects the line.
            r.repairLevels[std::stoi(label)] = level.get<int>();
        }
        r.repairBought = j.value("repairBought", 0);
        r.taps = j.value("taps", 0);
        r.slips = j.value("slips", 0);
        // A line without this object still loads, with zero presses. The stored rate is ignored,
        // since it follows from presses and open time.
        if (auto fire = j.find("fire"); fire != j.end() && fire->is_object()) {
            r.firePresses = fire->value("presses", 0);
        }
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

DayPayout DayRecord::Payout() const {
    // Uses the settlement inputs, not the stored gold rows or `payout`, so the result can be
    // compared with what the backend answered.
    return DayPayout::Of(takings, boost, finalBonusPercent, shelfGood, cleanerPrice);
}

int64_t DayRecord::ExpectedPayout() const {
    return Payout().total;
}

/*
 * Holds the text names behind the label enums and translates a label into its name. Position in an
 * array is the only link between a name and its enum value, so each array must keep the order of
 * its enum. Loops over the title data use the same positions to pick a key, and the Name overloads
 * share one bounds-checked lookup.
 */
#include "game/data/Labels.h"

namespace Labels {

// The array sizes come from the header. One name too many does not compile, but one too few does
// and leaves an empty last name, so the count and the list have to change together.
const std::array<std::string_view, TitleSkillCount> TitleSkillNames = {
    "TitleSkill_0",  "TitleSkill_1",  "TitleSkill_2",  "TitleSkill_3",  "TitleSkill_4",  "TitleSkill_5",
    "TitleSkill_6",  "TitleSkill_7",  "TitleSkill_8",  "TitleSkill_9",  "TitleSkill_10", "TitleSkill_11",
    "TitleSkill_12", "TitleSkill_13", "TitleSkill_14", "TitleSkill_15",
};

// Read row by row, left then right: "PenValue" is 0, "BurnExcellent" 1, "HeatIncrease" 2, up to
// "OrderFailed" at 22.
const std::array<std::string_view, BaseCount> BaseNames = {
    "PenValue",          "BurnExcellent",
    "HeatIncrease",      "HeatPerSecond",
    "GuestVisitDelay",   "GuestWaitCount",
    "BurnPriceBonus",    "BurnDouble",
    "BurnSuccess",       "OrderMin",
    "OrderMax",          "CartLvMaxDefault",
    "CartExpMaxDefault", "CartExpMaxUpperDefault",
    "CartExpBonus",      "GuestPatientPerSecond",
    "GuestPatientBonus", "BurnTimeBonus",
    "OpenTimeMax",       "HeatDefault",
    "CleanerSale",       "OrderSuccess",
    "OrderFailed",
};

// The position is also the `index` that the checker expects in the row, so "Burn_Excellent" must
// carry 5.
const std::array<std::string_view, BurnCount> BurnNames = {
    "Burn_Vlow", "Burn_Low", "Burn_Good", "Burn_Burnt", "Burn_Vburnt", "Burn_Excellent",
};

const std::array<std::string_view, GuestCount> GuestNames = {
    "Guest_0", "Guest_1", "Guest_2", "Guest_3", "Guest_4",  "Guest_5",
    "Guest_6", "Guest_7", "Guest_8", "Guest_9", "Guest_10", "Guest_11",
};

// The spelling is the lookup key itself: correcting a name such as "CheapChesseTopping" here alone
// would make its row count as missing from the title data.
const std::array<std::string_view, CartSkillCount> CartSkillNames = {
    "SuperFireGas",
    "TestFireGas",
    "Kiosk",
    "HandmadeNumberTicket",
    "SilverAlloyCoating",
    "BrassAlloyCoating",
    "PromotionalInflatableDoll",
    "Flyer",
    "SuperCheeseTopping",
    "CheapChesseTopping",
    "NutritionEncyclopedia",
    "InternetResources",
    "SNSFollowBack",
    "OnewaySNSFollow",
    "MiniBurnPan",
    "Scissors",
    "SuperProtein",
    "ChickenBreast",
    "TallFootrest",
    "Tiptoe",
    "PocketWatch",
    "BrokenPocketWatch",
    "MoltenCore",
    "HotFryingPan",
    "GodOfDough",
    "GodOfTopping",
    "GodOfFlippers",
    "GodOfFire",
    "FountainPen",
    "Autograph",
    "KittenSticker",
    "PuppySticker",
    "MeawnaLisa",
    "ColoringBook",
    "Wig",
    "Bald",
    "BurngoldPocket_S",
    "BurngoldPocket_M",
    "BurngoldPocket_L",
    "BurngoldPocket_XL",
    "LordOfDough",
    "LordOfTopping",
    "LordOfFlippers",
    "LordOfFire",
    "ClearanceSale",
};

// Position plus 100 is the entry's index. The data manager finds these values by that number
// inside the "TitleData" list, not by name; the checker uses the name to say which entry is
// absent.
const std::array<std::string_view, TitleDataCount> TitleDataNames = {
    "RepairUpgradePriceDefault", "RepairUpgradePriceUpper",  "FireGasCharge_Gold",
    "FireGasCharge_AD",          "FireGasCharge_TargetGold", "FireGasCharge_Gold_Count",
    "FireGasCharge_AD_Count",    "FireGasCharge_AD_Delay",   "Receipt_AD_Delay",
    "Refresh_AD_Delay",          "BurnGold_AD_Count",        "BurnGem_AD_Count",
    "BurnGem_AD_Delay",          "RepairTargetUpgradePrice", "FireGasCharge_TargetGem",
    "FireGasCharge_Gem_Count",   "FireGasCharge_Gem",        "GameStart_ConsumeGas",
};

namespace {
template <typename Array>
std::string_view At(const Array& names, int index) {
    // A negative or too large index gives an empty view, so a label cast from a stray number does
    // not read past the array.
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)]
                                                                : std::string_view();
}
}  // namespace

std::string_view Name(Title_SkillLabel label) {
    return At(TitleSkillNames, static_cast<int>(label));
}
std::string_view Name(InGame_BaseLabel label) {
    return At(BaseNames, static_cast<int>(label));
}
std::string_view Name(InGame_BurnLabel label) {
    return At(BurnNames, static_cast<int>(label));
}
std::string_view Name(InGame_GuestLabel label) {
    return At(GuestNames, static_cast<int>(label));
}
std::string_view Name(InGame_CartSkillLabel label) {
    return At(CartSkillNames, static_cast<int>(label));
}
std::string_view Name(Label_TitleData label) {
    // These labels start at 100, so 104 becomes position 4, "FireGasCharge_TargetGold", while 99
    // becomes -1 and gives an empty name.
    return At(TitleDataNames, static_cast<int>(label) - TitleDataFirst);
}

}  // namespace Labels

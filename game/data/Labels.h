/*
 * Fixes the numbering that ties the title data to the tables in memory. Loops run from 0 to a
 * count, take the key from a name array at that position and cast the same number to the enum, so
 * enum, array and count form one unit and change together. Pans and title constants work
 * differently: they arrive as lists whose entries carry their own index.
 */
#pragma once

// The label enumerations of the title data. A member's name is its title-data key, its value the
// key of the table in memory.

#include <array>
#include <optional>
#include <string_view>

// The implicit values 0 … 15 are also the `index` that each row must carry.
enum class Title_SkillLabel {
    TitleSkill_0,
    TitleSkill_1,
    TitleSkill_2,
    TitleSkill_3,
    TitleSkill_4,
    TitleSkill_5,
    TitleSkill_6,
    TitleSkill_7,
    TitleSkill_8,
    TitleSkill_9,
    TitleSkill_10,
    TitleSkill_11,
    TitleSkill_12,
    TitleSkill_13,
    TitleSkill_14,
    TitleSkill_15,
};

// Values follow from the order, so a member put in the middle renumbers those after it and needs
// the same place in BaseNames.
enum class InGame_BaseLabel {
    PenValue,
    BurnExcellent,
    HeatIncrease,
    HeatPerSecond,
    GuestVisitDelay,
    GuestWaitCount,
    BurnPriceBonus,
    BurnDouble,
    BurnSuccess,
    OrderMin,
    OrderMax,
    CartLvMaxDefault,
    CartExpMaxDefault,
    CartExpMaxUpperDefault,
    CartExpBonus,
    GuestPatientPerSecond,
    GuestPatientBonus,
    BurnTimeBonus,
    OpenTimeMax,
    HeatDefault,
    CleanerSale,
    OrderSuccess,
    OrderFailed,
};

// The order is that of the names, not of quality: Burn_Excellent comes last, as 5, after
// Burn_Vburnt.
enum class InGame_BurnLabel { Burn_Vlow, Burn_Low, Burn_Good, Burn_Burnt, Burn_Vburnt, Burn_Excellent };

enum class InGame_GuestLabel {
    Guest_0,
    Guest_1,
    Guest_2,
    Guest_3,
    Guest_4,
    Guest_5,
    Guest_6,
    Guest_7,
    Guest_8,
    Guest_9,
    Guest_10,
    Guest_11,
};

// CheckFloaterData tests skills by plain number, for example 19 for Tiptoe and 21 for
// BrokenPocketWatch, so reordering members would also mean changing its cases.
enum class InGame_CartSkillLabel {
    SuperFireGas,
    TestFireGas,
    Kiosk,
    HandmadeNumberTicket,
    SilverAlloyCoating,
    BrassAlloyCoating,
    PromotionalInflatableDoll,
    Flyer,
    SuperCheeseTopping,
    CheapChesseTopping,
    NutritionEncyclopedia,
    InternetResources,
    SNSFollowBack,
    OnewaySNSFollow,
    MiniBurnPan,
    Scissors,
    SuperProtein,
    ChickenBreast,
    TallFootrest,
    Tiptoe,
    PocketWatch,
    BrokenPocketWatch,
    MoltenCore,
    HotFryingPan,
    GodOfDough,
    GodOfTopping,
    GodOfFlippers,
    GodOfFire,
    FountainPen,
    Autograph,
    KittenSticker,
    PuppySticker,
    MeawnaLisa,
    ColoringBook,
    Wig,
    Bald,
    BurngoldPocket_S,
    BurngoldPocket_M,
    BurngoldPocket_L,
    BurngoldPocket_XL,
    LordOfDough,
    LordOfTopping,
    LordOfFlippers,
    LordOfFire,
    ClearanceSale,
};

// Has no name array: a pan is found by the `index` of its entry in the "PanData" list.
enum class Label_PanData {
    PanIndex_0,
    PanIndex_1,
    PanIndex_2,
    PanIndex_3,
    PanIndex_4,
    PanIndex_5,
    PanIndex_6,
    PanIndex_7,
    PanIndex_8,
    PanIndex_9,
    PanIndex_10,
    PanIndex_11,
};

// The numbers are written out because they are the indices used in the data. They must stay
// without gaps, since the name lookup and the completeness test count up from the first one.
enum class Label_TitleData {
    RepairUpgradePriceDefault = 100,
    RepairUpgradePriceUpper = 101,
    FireGasCharge_Gold = 102,
    FireGasCharge_AD = 103,
    FireGasCharge_TargetGold = 104,
    FireGasCharge_Gold_Count = 105,
    FireGasCharge_AD_Count = 106,
    FireGasCharge_AD_Delay = 107,
    Receipt_AD_Delay = 108,
    Refresh_AD_Delay = 109,
    BurnGold_AD_Count = 110,
    BurnGem_AD_Count = 111,
    BurnGem_AD_Delay = 112,
    RepairTargetUpgradePrice = 113,
    FireGasCharge_TargetGem = 114,
    FireGasCharge_Gem_Count = 115,
    FireGasCharge_Gem = 116,
    GameStart_ConsumeGas = 117,
};

namespace Labels {

// The counts are kept by hand and must equal the number of members in their enums: one too low
// leaves the last labels unread, one too high demands a key that has no name.
inline constexpr int TitleSkillCount = 16;
inline constexpr int BaseCount = 23;
inline constexpr int BurnCount = 6;
inline constexpr int GuestCount = 12;
inline constexpr int CartSkillCount = 45;
inline constexpr int PanCount = 12;
inline constexpr int TitleDataFirst = 100;
// With the first index at 100, 18 entries cover 100 … 117.
inline constexpr int TitleDataCount = 18;

extern const std::array<std::string_view, TitleSkillCount> TitleSkillNames;
extern const std::array<std::string_view, BaseCount> BaseNames;
extern const std::array<std::string_view, BurnCount> BurnNames;
extern const std::array<std::string_view, GuestCount> GuestNames;
extern const std::array<std::string_view, CartSkillCount> CartSkillNames;
extern const std::array<std::string_view, TitleDataCount> TitleDataNames;

// The returned view points at static text and never needs freeing; a value outside the enum gives
// an empty view.
std::string_view Name(Title_SkillLabel label);
std::string_view Name(InGame_BaseLabel label);
std::string_view Name(InGame_BurnLabel label);
std::string_view Name(InGame_GuestLabel label);
std::string_view Name(InGame_CartSkillLabel label);
/// Empty for a value outside 100 … 117.
std::string_view Name(Label_TitleData label);

}  // namespace Labels

#pragma once

// Enumerations shared across the game. Values are fixed: several are indexes into sprite tables or
// stored in records.
namespace Define {

enum class Scene { Unknown = 0, Loading = 1, Lobby = 2, Game = 3, Tutorial = 4 };

enum class Sound { Bgm = 0, Sfx = 1, MaxCount = 2 };

enum class UIEvent { Click = 0, Drag = 1 };

enum class AnchorPresets {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
    BottomStretch = 9,
    VertStretchLeft = 10,
    VertStretchRight = 11,
    VertStretchCenter = 12,
    HorStretchTop = 13,
    HorStretchMiddle = 14,
    HorStretchBottom = 15,
    StretchAll = 16,
};

/// Also the index into the sprite table "Icon_Goods".
enum class GoodsType { Burngold = 0, Burngem = 1, Firegas = 2, None = 3 };

enum class ADType {
    Interstitial = 0,
    Rewarded_Receipt = 1,
    Rewarded_Refresh = 2,
    Rewarded_Burngold = 3,
    Rewarded_Firegas = 4,
    Rewarded_Burngem = 5,
};

enum class TradeBoxType { Gold = 0, Gem = 1, AD = 2 };

enum class TimeLimit { Thirty = 0, Counting = 1, Wave = 2 };

enum class AlarmType {
    Guest_Visit = 0,
    Guest_Exit = 1,
    NotEnough_Gold = 2,
    NotEnough_Gem = 3,
    NotEnough_Gas = 4,
    GetReward_Gold = 6,
    GetReward_Gem = 7,
    GetReward_Gas = 8,
    RepairSkill_Max = 9,
    ADLoadFailed = 12,
};

/// The bake states of a pastry, in baking order; EXCELLENT is the golden one and NONE an empty pan.
/// The grill's tables and the shelf key on them, the loading bar's handle shows them.
enum class BurnState {
    DOUGH = 0,
    VLOW = 1,
    LOW = 2,
    GOOD = 3,
    BURNT = 4,
    VBURNT = 5,
    EXCELLENT = 6,
    NONE = 7
};

/// The grill's special buttons, which the god and lord cart skills show.
enum class SpecialButton { Dough = 1, Topping = 2, Pan = 3 };

/// The steps of the scripted first day, in order.
enum class TutorialSequence {
    Welcome,
    Name,
    Dough,
    Topping,
    Flipper,
    Fire,
    Make,
    Shelf,
    GuestVisit,
    AreaButton,
    Zone,
    Order,
    Receive,
    Skill,
    OpenTime,
    Receipt,
    Bye,
    God,
    MaxCount,
};

const char* SceneName(Scene scene);

}  // namespace Define

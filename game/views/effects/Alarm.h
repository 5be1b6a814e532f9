#pragma once

#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/present/UI_Base.h"
#include "game/state/Define.h"

/// The banner that reports an event, a reward or a refusal: a dark band with light text that fades
/// out while rising a little over 1.5 s, then removes itself. Made by UIManager::MakeAlarm. Several
/// may show at once, each in a row of its own below the ones still showing (at most `kRows`; a
/// fourth takes the oldest one's row). The day's guest notices stand just under the roof, clear of
/// the guests' patience bars and give buttons; every other banner stands at the screen's middle.
class Alarm : public UI_Base {
    BUNGEO_ENUM(Texts, Text_Alarm)
    BUNGEO_ENUM(Images, Alarm, Img_Icon)

public:
    const char* TypeName() const override { return "Alarm"; }

    static constexpr float kShowTime = 1.5f;
    static constexpr float kRise = 40;
    /// Rows of banners at once, and the distance between two rows.
    static constexpr int kRows = 3;
    static constexpr float kRowStep = 150;  // a banner and its rise
    /// Where the first row of the guest notices stands: under the roof, in canvas units above the
    /// middle.
    static constexpr float kGuestRowY = 600;
    /// The drawing order of the guest notices: over the game screen and its effects, under every
    /// popup (whose orders start at 10); the other banners stand over everything.
    static constexpr int kGuestNoticeOrder = 8;

    /// Binds the banner and hides the icon.
    void Init() override;
    void Init(Define::AlarmType type);
    /// The reward types show `amount` and the icon of their currency.
    void Init(Define::AlarmType type, int amount);

    /// A banner with a sentence of its own (a refusal the service gave), shown twice as long, in a
    /// row of its own as the other banners.
    void InitMessage(const std::string& message);

    /// Shows a banner of `type` (a refusal or an event) on the alarm layer.
    static void Make(Define::AlarmType type);

    /// The banner text of a type ("{0}" already replaced by the amount for the rewards).
    static std::string AlarmText(Define::AlarmType type, int amount);
    /// Whether `type` is one of the day's guest notices, which stand under the roof.
    static bool IsGuestNotice(Define::AlarmType type);

    /// The row this banner stands in (0: the first).
    int row() const { return row_; }

private:
    /// Takes the first row no other live banner of the same kind (guest notice or not) holds (the
    /// oldest one's when all are held, which then goes) and moves there.
    void TakeRow(bool guestNotice);

    void Show(Define::AlarmType type, int amount);
    engine::Routine FadeOut(float length);

    int row_ = 0;
    bool guestNotice_ = false;
    int serial_ = 0;  // the order banners were made in, for the oldest one
};

#pragma once

#include "game/data/AttendanceData.h"
#include "game/present/UI_Base.h"

/// One day of the attendance calendar: its gift, the stamp of a day already given and the marker of
/// the gift that can be taken now. Taking the gift is a purchase the service settles; the day is
/// stamped only from its answer.
class AttendanceBox : public UI_Base {
public:
    BUNGEO_ENUM(Texts, Text_Day, Text_Reward)
    BUNGEO_ENUM(Buttons, Btn_Give)
    BUNGEO_ENUM(Images, Img_Icon)
    BUNGEO_ENUM(GameObjects, Lock, Touch)

    const char* TypeName() const override { return "AttendanceBox"; }

    /// Binds, hides the stamp and the marker and takes the small box's size.
    void Init() override;
    /// Keeps the day's record and shows it.
    void SetData(const AttendanceData& _data);
    virtual void RefreshUI();
    /// The stamp of an earlier day of the cycle, or of today's gift once taken.
    void CheckStamp();
    void OnReward();

    AttendanceData data;

protected:
    /// The lock, marker and button shared by both box sizes; `size` is the box's own.
    void InitCommon(engine::Vector2 size);
    /// Shows the marker of today's gift and hooks the button, when this is it.
    void OfferToday();
    void ShowTaken();

    bool isAsking = false;
};

/// The seventh day: gold, gems and fire gas together, on a wide box without an icon.
class AttendanceBox_Large : public AttendanceBox {
public:
    BUNGEO_ENUM(Texts, Text_Day, Text_Gold, Text_Gem, Text_Gas)

    const char* TypeName() const override { return "AttendanceBox_Large"; }

    void Init() override;
    void RefreshUI() override;
};

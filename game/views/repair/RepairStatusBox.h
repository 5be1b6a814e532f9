#pragma once

#include <string>

#include "engine/core/Object.h"
#include "game/present/UI_Popup.h"

class Popup_Repair;

/// The repair shop's summary of the title skills raised so far (the first three), which opens the
/// full list. It follows every upgrade through the popup's refresh event, and leaves that event when
/// it is destroyed.
class RepairStatusBox : public UI_Base {
public:
    BUNGEO_ENUM(Buttons, Btn_Head)
    BUNGEO_ENUM(Texts, Text_Head)

    const char* TypeName() const override { return "RepairStatusBox"; }

    void Init() override;
    void Init(Popup_Repair* _repair);
    void OnCreateHead();

    /// "▶  " and the description of every raised title skill, in index order, at most `limit` of
    /// them (0: all), one line each. The status popup shows them all.
    static std::string StatusLines(int limit);

protected:
    void OnDestroy() override;

private:
    void OnHead();
    void Leave();

    engine::Weak<Popup_Repair> repair;
    int refreshToken = 0;
};

/// Every title skill raised so far, with what its levels give.
class Popup_RepairStatus : public UI_Popup {
public:
    BUNGEO_ENUM(Buttons, Btn_Exit)
    BUNGEO_ENUM(Texts, Text_Status)

    const char* TypeName() const override { return "Popup_RepairStatus"; }

    void Init() override;

private:
    void OnExit();
};
